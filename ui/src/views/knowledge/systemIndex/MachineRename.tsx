// Renaming a machine inline: an unchanged or empty name just closes the form;
// a refusal stays in red under the card's header.
import { useState } from "react";

import { invalidateEverything } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { PAGE_EVENTS, sendPageEvent } from "../../../foundation/shell/page/pageEvents";
import { renameMachine } from "../../../knowledge/index";
import { INDEX_VIEW_TEXTS as T } from "./indexTexts";

export interface MachineRenameProps {
  space: string;
  equipmentKey: string;
  name: string;
  onClose: () => void;
  onError: (message: string | null) => void;
}

export function MachineRename({ space, equipmentKey, name, onClose, onError }: MachineRenameProps) {
  const [draft, setDraft] = useState(name);
  const [saving, setSaving] = useState(false);

  async function save() {
    const next = draft.trim();
    if (next === "" || next === name.trim()) return onClose();
    setSaving(true);
    onError(null);
    try {
      await renameMachine({ orgId: space, equipmentKey, name: next, reason: "user" });
      await invalidateEverything();
      sendPageEvent(PAGE_EVENTS.workspaceChanged);
      onClose();
    } catch (e) {
      onError(errorText(e));
      setSaving(false);
    }
  }

  return (
    <form
      className="index-rename"
      onSubmit={(e) => {
        e.preventDefault();
        void save();
      }}
      onKeyDown={(e) => {
        if (e.key !== "Escape") return;
        e.stopPropagation();
        onError(null);
        onClose();
      }}
    >
      <input aria-label={T.renameLabel} value={draft} onChange={(e) => setDraft(e.target.value)} autoFocus disabled={saving} />
      <button type="submit" className="index-button primary" disabled={saving}>
        {saving ? T.saving : T.save}
      </button>
      <button
        type="button"
        className="index-button"
        disabled={saving}
        onClick={() => {
          onError(null);
          onClose();
        }}
      >
        {T.cancel}
      </button>
    </form>
  );
}
