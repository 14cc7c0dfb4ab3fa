// The start pane: with no documents, what Zelt does and the way to the first
// document; with some, the machine, the counts and the one next step (answer
// its questions, add the document it lacks, or bring it a problem). Read
// again every 15 s. A build that needs the user's own model and has none
// says so first.
import { useQuery } from "@tanstack/react-query";

import { errorText } from "../../../foundation/native";
import { mountedStartPageNews } from "../../../foundation/shell/frame/frameSlots";
import { ZeltLogo } from "../../../foundation/shell/frame/ZeltLogo";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import { hostedModelsAvailable } from "../../../model";
import { ConnectModelNotice } from "../../common/ConnectModelNotice";
import { useModelMissing } from "../../common/ownModelConnection";
import { openDocumentTab, openUploadTab } from "../shared/documentTabs";
import { documentKeys } from "../shared/queries";
import { START_TEXTS, UPLOAD_TEXTS } from "../shared/texts";
import { ShortcutStrip } from "./ShortcutStrip";
import { nextStepOf, readStartFacts, type StartFacts } from "./startFacts";

export const START_REFRESH_MS = 15_000;

function NextStepCard({ facts }: { facts: StartFacts }) {
  const step = nextStepOf(facts);
  const first = facts.firstWithQuestions;
  const card =
    step === "answer"
      ? { title: START_TEXTS.answerTitle(facts.openQuestions), hint: START_TEXTS.answerHint, go: () => first && openDocumentTab(first.id, first.name) }
      : step === "upload" && facts.suggestion
        ? { title: START_TEXTS.nextTitle, hint: UPLOAD_TEXTS.gapLine(facts.suggestion.domainTitle, facts.suggestion.suggestion), go: openUploadTab }
        : { title: START_TEXTS.problemTitle, hint: START_TEXTS.problemHint, go: () => useUIStore.getState().setChatPanelOpen(true) };
  return (
    <button type="button" className="next-step" data-step={step} onClick={card.go}>
      <span className="next-step-title">{card.title}</span>
      <span className="next-step-hint">{card.hint}</span>
      <span className="next-step-arrow" aria-hidden="true">
        →
      </span>
    </button>
  );
}

function Welcome() {
  const News = mountedStartPageNews();
  const modelMissing = useModelMissing();
  return (
    <>
      <p className="start-lead">{START_TEXTS.lead}</p>
      <p className="start-body">{START_TEXTS.body}</p>
      {News && <News />}
      {modelMissing && <ConnectModelNotice />}
      <button type="button" className={modelMissing ? "button large" : "button primary large"} onClick={openUploadTab}>
        {START_TEXTS.addFirst}
      </button>
      <p className="start-privacy">{hostedModelsAvailable() ? START_TEXTS.privacy : START_TEXTS.privacyOwnModel}</p>
    </>
  );
}

function Overview({ facts }: { facts: StartFacts }) {
  const News = mountedStartPageNews();
  const modelMissing = useModelMissing();
  return (
    <>
      {facts.machine && <h2 className="start-machine">{facts.machine.displayName || facts.machine.equipmentKey}</h2>}
      <p className="start-counts">{START_TEXTS.counts(facts.documents, facts.openQuestions)}</p>
      {modelMissing && <ConnectModelNotice />}
      <NextStepCard facts={facts} />
      {News && <News />}
      <button type="button" className="button" onClick={openUploadTab}>
        {START_TEXTS.addAnother}
      </button>
    </>
  );
}

export function StartPane() {
  const space = useSpaceStore((s) => s.orgId);
  const facts = useQuery({ queryKey: documentKeys.start(space), queryFn: () => readStartFacts(space), enabled: space !== "", refetchInterval: START_REFRESH_MS });
  return (
    <div className="start-pane">
      <div className="start-column">
        <div className="start-brand">
          <ZeltLogo size={28} />
          <h1>Zelt</h1>
        </div>
        {facts.isPending ? (
          <div aria-busy="true">
            <div className="placeholder-bar wide" />
            <div className="placeholder-bar" />
          </div>
        ) : facts.isError && !facts.data ? (
          <p className="failed">{errorText(facts.error)}</p>
        ) : facts.data && facts.data.documents > 0 ? (
          <Overview facts={facts.data} />
        ) : (
          <Welcome />
        )}
        <ShortcutStrip />
      </div>
    </div>
  );
}
