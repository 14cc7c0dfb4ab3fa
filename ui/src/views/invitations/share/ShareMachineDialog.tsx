// Moves a machine of the personal space, with its family, into a team space:
// the team space chosen (or a new one named), the preview of what moves and
// stays, then the share itself and what it moved. Escape closes the dialog
// unless the share runs.
import { useEffect, useId, useState } from "react";
import { toast } from "sonner";

import { queryClient } from "../../../foundation/data";
import { errorText, spaceShareMachine, type SharePreview } from "../../../foundation/native";
import { PAGE_EVENTS, sendPageEvent } from "../../../foundation/shell";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { createTeamSpace } from "../../spaces/names/teamSpaces";
import { SPACE_NAME_MAX } from "../../spaces/names/normalizeSpaceName";
import { spaceEntryKeys, useUserSpaces, type SpaceEntry } from "../../spaces/shared";
import { SpaceDialog } from "../../spaces/switcher/SpaceDialog";
import { switchSpace } from "../../spaces/switching/switchSpace";
import { ErrorLine } from "../../sync/parts";
import { SHARE_TEXTS } from "../invitationTexts";
import { olderPersonalComputers } from "./olderComputers";
import { countSentences, leadSentence, movesAsFamily, olderComputersSentence, resultText, shareSubject } from "./shareSentences";
import { useSharePreview } from "./useSharePreview";
import "../invitations.css";

export interface SharedMachine {
  equipmentKey: string;
  name: string;
}

export interface ShareMachineDialogProps {
  machine: SharedMachine;
  onClose: () => void;
}

/** The choice of a new team space among the team spaces' ids. */
const NEW_SPACE = "";

interface Shared {
  space: SpaceEntry;
  text: string;
}

function PreviewLines({ machine, preview, older }: { machine: string; preview: SharePreview; older: readonly string[] }) {
  const lead = leadSentence(machine, preview);
  const olderLine = olderComputersSentence(older, movesAsFamily(preview));
  return (
    <div className="handoff-preview" aria-live="polite">
      {lead && <p className="handoff-lead">{lead}</p>}
      {preview.refusal ? (
        <>
          <p className="handoff-lead">{SHARE_TEXTS.cannotYet(machine)}</p>
          <ErrorLine text={preview.refusal} />
        </>
      ) : (
        <>
          {countSentences(preview).map((line) => (
            <p key={line}>{line}</p>
          ))}
          {olderLine && <p className="handoff-caution">{olderLine}</p>}
        </>
      )}
    </div>
  );
}

export function ShareMachineDialog({ machine, onClose }: ShareMachineDialogProps) {
  const user = useSpaceStore((s) => s.currentUser);
  const personal = useSpaceStore((s) => s.personalOrgId);
  const entries = useUserSpaces();
  const teams = entries?.filter((s) => s.kind === "team");
  const [choice, setChoice] = useState<string | null>(null);
  const [name, setName] = useState("");
  const [older, setOlder] = useState<string[]>([]);
  const [sharing, setSharing] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [shared, setShared] = useState<Shared | null>(null);
  const nameId = useId();

  // The first team space is chosen at start, else a new one.
  useEffect(() => {
    if (choice === null && teams) setChoice(teams[0]?.id ?? NEW_SPACE);
  }, [choice, teams]);

  useEffect(() => {
    let live = true;
    if (personal) void olderPersonalComputers(personal).then((names) => live && setOlder(names));
    return () => {
      live = false;
    };
  }, [personal]);

  const toSpace = choice === NEW_SPACE ? null : choice;
  const { preview, failure: previewFailure } = useSharePreview(machine.equipmentKey, toSpace, choice !== null && !shared);
  // The family does not depend on the team space: the last preview names it while the next one is counted.
  const [named, setNamed] = useState<SharePreview | null>(null);
  useEffect(() => {
    if (preview) setNamed(preview);
  }, [preview]);
  const subject = shareSubject(machine.name, preview ?? named);
  const title = SHARE_TEXTS.title(subject);
  const canShare = !sharing && preview !== null && !preview.refusal && (choice !== NEW_SPACE || name.trim() !== "");

  const share = async () => {
    if (!canShare) return;
    const what = subject;
    setSharing(true);
    setFailure(null);
    try {
      let target = teams?.find((t) => t.id === choice);
      if (choice === NEW_SPACE) {
        const made = await createTeamSpace(user, name);
        if (!made.ok) return setFailure(made.reason);
        target = made.value;
        // A share that fails now must not make the space a second time.
        setChoice(made.value.id);
      }
      if (!target) return setFailure(SHARE_TEXTS.chooseSpace);
      const moved = await spaceShareMachine(target.id, machine.equipmentKey);
      void queryClient.invalidateQueries();
      sendPageEvent(PAGE_EVENTS.workspaceChanged);
      setShared({ space: target, text: resultText(what, target.name, moved) });
    } catch (e) {
      setFailure(errorText(e));
      void queryClient.invalidateQueries({ queryKey: spaceEntryKeys.all });
    } finally {
      setSharing(false);
    }
  };

  const open = async (space: SpaceEntry) => {
    const result = await switchSpace(space.id);
    if (!result.ok) return void toast.error(result.reason);
    onClose();
  };

  return (
    <SpaceDialog label={title} onCancel={onClose} busy={sharing} className="handoff-dialog">
      <h2 className="handoff-title">{title}</h2>
      {shared ? (
        <>
          <p className="handoff-result" role="status">
            {shared.text}
          </p>
          <div className="confirm-actions">
            <button className="button" onClick={onClose}>
              {SHARE_TEXTS.close}
            </button>
            <button className="button primary" autoFocus onClick={() => void open(shared.space)}>
              {SHARE_TEXTS.open(shared.space.name)}
            </button>
          </div>
        </>
      ) : (
        <>
          <fieldset className="handoff-spaces" disabled={sharing}>
            <legend>{SHARE_TEXTS.teamSpace}</legend>
            {(teams ?? []).map((team) => (
              <label key={team.id} className="handoff-choice">
                <input type="radio" name="share-space" checked={choice === team.id} onChange={() => setChoice(team.id)} />
                <span>{team.name}</span>
              </label>
            ))}
            <label className="handoff-choice">
              <input type="radio" name="share-space" checked={choice === NEW_SPACE} onChange={() => setChoice(NEW_SPACE)} />
              <span>{SHARE_TEXTS.newSpace}</span>
            </label>
            {choice === NEW_SPACE && (
              <div className="handoff-new-space">
                <label htmlFor={nameId}>{SHARE_TEXTS.newSpaceLabel}</label>
                <input
                  id={nameId}
                  className="space-form-field"
                  value={name}
                  placeholder={SHARE_TEXTS.newSpacePlaceholder}
                  autoComplete="off"
                  spellCheck={false}
                  onChange={(e) => setName(Array.from(e.target.value).slice(0, SPACE_NAME_MAX).join(""))}
                />
              </div>
            )}
          </fieldset>
          {preview ? (
            <PreviewLines machine={machine.name} preview={preview} older={older} />
          ) : previewFailure ? (
            <ErrorLine text={previewFailure} />
          ) : (
            <p className="handoff-preview muted">{SHARE_TEXTS.counting}</p>
          )}
          <ErrorLine text={failure} />
          <div className="confirm-actions">
            <button className="button" disabled={sharing} onClick={onClose}>
              {SHARE_TEXTS.cancel}
            </button>
            <button className="button primary" disabled={!canShare} onClick={() => void share()}>
              {sharing ? SHARE_TEXTS.sharing : SHARE_TEXTS.share}
            </button>
          </div>
        </>
      )}
    </SpaceDialog>
  );
}
