// "Remove its data" for a team space the user is no longer in: which of the
// three questions applies, then the removal and the local forgetting.
import { useState } from "react";
import { toast } from "sonner";

import { errorText, type FormerSpace } from "../../../foundation/native";
import { removeSpaceData } from "../leave/leaveSpace";
import { MENU_TEXTS, REMOVE_DATA_TEXTS } from "../spaceTexts";

export function removeDataQuestion(space: FormerSpace): string {
  if (space.unconfirmed) return REMOVE_DATA_TEXTS.unconfirmed(space.name);
  return space.left ? REMOVE_DATA_TEXTS.left(space.name) : REMOVE_DATA_TEXTS.removed(space.name);
}

export function RemoveDataPanel({ space, onDone }: { space: FormerSpace; onDone: () => void }) {
  const [busy, setBusy] = useState(false);
  const remove = async () => {
    setBusy(true);
    try {
      await removeSpaceData(space);
      toast.success(REMOVE_DATA_TEXTS.done(space.name));
      onDone();
    } catch (e) {
      toast.error(errorText(e));
      setBusy(false);
    }
  };
  return (
    <div className="space-question" role="group" aria-label={MENU_TEXTS.removeData}>
      <p className="space-question-lead">{removeDataQuestion(space)}</p>
      <p className="muted">{REMOVE_DATA_TEXTS.what}</p>
      <div className="space-form-actions">
        <button className="button" disabled={busy} onClick={onDone}>
          {MENU_TEXTS.cancel}
        </button>
        <button className="button danger" disabled={busy} onClick={() => void remove()}>
          {busy ? REMOVE_DATA_TEXTS.busy : REMOVE_DATA_TEXTS.confirm}
        </button>
      </div>
    </div>
  );
}
