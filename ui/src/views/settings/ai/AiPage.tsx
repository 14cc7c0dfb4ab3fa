// The AI page: the default response depth (or the user's own model), the
// connection to that model, and whether meaning search works here. The own
// model's status is read once per opening. A build without the hosted models
// offers no depths: the user's own model is the only route there.
import { useEffect, useState } from "react";

import { errorText } from "../../../foundation/native";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { hostedModelsAvailable } from "../../../model";
import { readOwnModelState, type OwnModelState } from "../../../model/own/ownModelConfig";
import { refreshOwnModelConnection } from "../../common/ownModelConnection";
import { PageHead, Section } from "../parts";
import { MeaningSearchSection } from "./MeaningSearchSection";
import { OwnModelView } from "./own/OwnModelView";
import { NO_HOSTED_CONNECTED, NO_HOSTED_UNCONNECTED, ownModelCardText, RESPONSE_DEPTHS } from "./responseDepths";

const DEFAULT_HINT = "Applies to new chats. You can switch per chat in the composer.";
const NO_HOSTED_PAGE_HINT = "The model Zelt reads and answers with, and meaning search.";
const OWN_MODEL_HINT =
  "A model you run yourself, on this computer or your company's server. Zelt checks that it connects, calls tools and keeps the whole of a long message in view; it does not measure how well it reasons.";

function DepthCard({ label, text, chosen, onChoose }: { label: string; text: string; chosen: boolean; onChoose: () => void }) {
  return (
    <button role="radio" aria-checked={chosen} className={chosen ? "depth-card chosen" : "depth-card"} onClick={onChoose}>
      <span className="depth-card-label">{label}</span>
      <span className="depth-card-text muted">{text}</span>
    </button>
  );
}

export function DepthCards({ ownModel }: { ownModel: string | null }) {
  const preferred = useSettingsStore((s) => s.preferredModel);
  const useOwn = useSettingsStore((s) => s.useOwnModel);
  const update = useSettingsStore.getState().updateSettings;
  if (!hostedModelsAvailable())
    return (
      <div className="depth-cards" role="radiogroup" aria-label="Default response">
        <p className="depth-cards-note muted">{ownModel === null ? NO_HOSTED_UNCONNECTED : NO_HOSTED_CONNECTED}</p>
        {ownModel !== null && <DepthCard label="Your own model" text={ownModelCardText(ownModel)} chosen onChoose={() => {}} />}
      </div>
    );
  return (
    <div className="depth-cards" role="radiogroup" aria-label="Default response">
      {RESPONSE_DEPTHS.map((d) => (
        <DepthCard
          key={d.model}
          label={d.label}
          text={d.blurb}
          chosen={!useOwn && preferred === d.model}
          onChoose={() => update({ preferredModel: d.model, useOwnModel: false })}
        />
      ))}
      {ownModel !== null && (
        <DepthCard label="Your own model" text={ownModelCardText(ownModel)} chosen={useOwn} onChoose={() => update({ useOwnModel: true })} />
      )}
    </div>
  );
}

export function AiPage() {
  const [state, setState] = useState<OwnModelState | null>(null);
  const [failure, setFailure] = useState<string | null>(null);

  // The rest of the window reads the connection again whenever it changes here.
  const changed = (next: OwnModelState) => {
    setState(next);
    refreshOwnModelConnection();
  };

  useEffect(() => {
    let live = true;
    readOwnModelState().then(
      (s) => live && setState(s),
      (e) => live && setFailure(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, []);

  const hosted = hostedModelsAvailable();
  return (
    <>
      <PageHead title="AI" hint={hosted ? "How deeply Zelt reasons by default." : NO_HOSTED_PAGE_HINT} />
      <Section title="Default response" hint={hosted ? DEFAULT_HINT : undefined}>
        <DepthCards ownModel={state?.config?.model ?? null} />
      </Section>
      <Section title="Your own model" hint={OWN_MODEL_HINT}>
        {state ? (
          <OwnModelView state={state} onState={changed} />
        ) : failure ? (
          <p className="failed">{failure}</p>
        ) : (
          <p className="muted">Reading the saved connection…</p>
        )}
      </Section>
      <MeaningSearchSection />
    </>
  );
}
