// The AI page: the default response depth (or the user's own model), and the
// connection to that model. The own model's status is read once per opening.
import { useEffect, useState } from "react";

import { errorText } from "../../../foundation/native";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { readOwnModelState, type OwnModelState } from "../../../model/own/ownModelConfig";
import { PageHead, Section } from "../parts";
import { OwnModelView } from "./own/OwnModelView";
import { ownModelCardText, RESPONSE_DEPTHS } from "./responseDepths";

const DEFAULT_HINT = "Applies to new chats. You can switch per chat in the composer.";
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

  return (
    <>
      <PageHead title="AI" hint="How deeply Zelt reasons by default." />
      <Section title="Default response" hint={DEFAULT_HINT}>
        <DepthCards ownModel={state?.config?.model ?? null} />
      </Section>
      <Section title="Your own model" hint={OWN_MODEL_HINT}>
        {state ? (
          <OwnModelView state={state} onState={setState} />
        ) : failure ? (
          <p className="failed">{failure}</p>
        ) : (
          <p className="muted">Reading the saved connection…</p>
        )}
      </Section>
    </>
  );
}
