// Hands a machine or a case to a colleague: the message with its link for an
// owner whose team repository can carry invitations, else why not or who can,
// and in the personal space the share that has to come first. The first copy
// of the message also syncs the space once, so what it names reaches the team.
import { useEffect, useRef, useState } from "react";

import { errorText, gitSyncNow } from "../../../foundation/native";
import { invitationMessage, joinNames, momentIsCase, type HandOverMoment } from "../../../invitations";
import { SpaceDialog } from "../../spaces/switcher/SpaceDialog";
import { CopyButton, ErrorLine } from "../../sync/parts";
import { BLOCKED_TEXTS, HAND_OVER_TEXTS } from "../invitationTexts";
import type { SharedMachine } from "../share/ShareMachineDialog";
import { readHandOverFacts, type HandOverFacts } from "./handOverFacts";
import "../invitations.css";

export interface HandOverDialogProps {
  moment: HandOverMoment;
  onClose: () => void;
  /** The personal space's branch: share this machine first. */
  onShare: (machine: SharedMachine) => void;
}

function titleOf(moment: HandOverMoment): string {
  return moment.kind === "machine" ? HAND_OVER_TEXTS.title.machine(moment.name) : HAND_OVER_TEXTS.title[moment.kind]();
}

function Actions({ children }: { children: React.ReactNode }) {
  return <div className="confirm-actions">{children}</div>;
}

function Send({ facts, moment, onClose }: { facts: Extract<HandOverFacts, { kind: "send" }>; moment: HandOverMoment; onClose: () => void }) {
  const synced = useRef(false);
  const message = invitationMessage(facts.space, facts.link, moment);
  const syncOnce = () => {
    if (synced.current) return;
    synced.current = true;
    gitSyncNow(facts.spaceId).catch((e) => console.warn("[hand-over] the sync after copying did not run", errorText(e)));
  };
  const lead = momentIsCase(moment) ? HAND_OVER_TEXTS.joinCase(facts.space) : HAND_OVER_TEXTS.joinMachine(facts.space);
  return (
    <>
      <p>{lead + HAND_OVER_TEXTS.sendThis}</p>
      <pre className="handoff-message" aria-label={HAND_OVER_TEXTS.copy}>
        {message}
      </pre>
      <p className="handoff-note muted">{facts.gitlab ? HAND_OVER_TEXTS.gitlabNote : HAND_OVER_TEXTS.githubNote}</p>
      <Actions>
        <button className="button" onClick={onClose}>
          {HAND_OVER_TEXTS.done}
        </button>
        <CopyButton className="button primary" text={message} label={HAND_OVER_TEXTS.copy} onCopied={syncOnce} />
      </Actions>
    </>
  );
}

function Personal({ moment, machine, onClose, onShare }: { moment: HandOverMoment; machine: SharedMachine | null; onClose: () => void; onShare: (m: SharedMachine) => void }) {
  const text =
    moment.kind === "machine"
      ? HAND_OVER_TEXTS.personalMachine
      : machine
        ? HAND_OVER_TEXTS.personalCase(machine.name)
        : HAND_OVER_TEXTS.personalCaseNoMachine;
  return (
    <>
      <p>{text}</p>
      <Actions>
        <button className="button" onClick={onClose}>
          {HAND_OVER_TEXTS.cancel}
        </button>
        {machine && (
          <button className="button primary" autoFocus onClick={() => onShare(machine)}>
            {moment.kind === "machine" ? HAND_OVER_TEXTS.shareThisMachine : HAND_OVER_TEXTS.shareMachine(machine.name)}
          </button>
        )}
      </Actions>
    </>
  );
}

function Closing({ lines, onClose }: { lines: string[]; onClose: () => void }) {
  return (
    <>
      {lines.map((line) => (
        <p key={line}>{line}</p>
      ))}
      <Actions>
        <button className="button" autoFocus onClick={onClose}>
          {HAND_OVER_TEXTS.close}
        </button>
      </Actions>
    </>
  );
}

export function HandOverDialog({ moment, onClose, onShare }: HandOverDialogProps) {
  const [facts, setFacts] = useState<HandOverFacts | null>(null);
  const [failure, setFailure] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    readHandOverFacts(moment).then(
      (read) => live && setFacts(read),
      (e) => live && setFailure(errorText(e)),
    );
    return () => {
      live = false;
    };
  }, [moment]);

  const title = titleOf(moment);
  let body;
  if (failure) {
    body = (
      <>
        <ErrorLine text={failure} />
        <Actions>
          <button className="button" onClick={onClose}>
            {HAND_OVER_TEXTS.close}
          </button>
        </Actions>
      </>
    );
  } else if (!facts) {
    body = <p className="muted">{HAND_OVER_TEXTS.reading}</p>;
  } else if (facts.kind === "send") {
    body = <Send facts={facts} moment={moment} onClose={onClose} />;
  } else if (facts.kind === "blocked") {
    body = <Closing lines={[BLOCKED_TEXTS[facts.reason](facts.space) + HAND_OVER_TEXTS.connectFirst]} onClose={onClose} />;
  } else if (facts.kind === "not-owner") {
    const who =
      facts.owners.length > 0
        ? HAND_OVER_TEXTS.onlyOwnersNamed(facts.space, joinNames(facts.owners, "or"))
        : HAND_OVER_TEXTS.onlyOwners(facts.space);
    const has = momentIsCase(moment) ? HAND_OVER_TEXTS.colleagueSeesCase(facts.space) : HAND_OVER_TEXTS.everyoneHasMachine(facts.space);
    body = <Closing lines={[who, has]} onClose={onClose} />;
  } else {
    body = <Personal moment={moment} machine={facts.machine} onClose={onClose} onShare={onShare} />;
  }

  return (
    <SpaceDialog label={title} onCancel={onClose} className="handoff-dialog">
      <h2 className="handoff-title">{title}</h2>
      <div className="handoff-body">{body}</div>
    </SpaceDialog>
  );
}
