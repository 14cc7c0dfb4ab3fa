// The edit row of one slot of the machine model: rename it, add a part under
// it, move it, merge it into another, or delete it. Escape or Cancel closes
// an open editor.
import { useState } from "react";

import type { SpineOp, SpineSlot } from "../../../knowledge/spine";
import { ConfirmButton } from "../../common/ConfirmButton";
import { TREE_TEXTS } from "../shared/texts";
import { addOp, isDomain, mergeChoices, mergeOp, moveChoices, moveOp, removeOp, renameOp } from "./machineTree";

type Editor = "rename" | "add" | "move" | "merge" | null;

export interface SlotEdit {
  op: SpineOp;
  success: string;
  /** The parent to unfold, for an added part. */
  unfold?: string;
}

const newSlotId = (): string => (typeof crypto.randomUUID === "function" ? crypto.randomUUID() : `slot-${Date.now()}`);

export function SlotEditor({ slot, slots, onEdit, onClose }: { slot: SpineSlot; slots: readonly SpineSlot[]; onEdit: (edit: SlotEdit) => Promise<boolean>; onClose: () => void }) {
  const [editor, setEditor] = useState<Editor>(null);
  const [text, setText] = useState("");
  const domain = isDomain(slot);
  const open = (e: Editor) => {
    setEditor(e);
    setText(e === "rename" ? slot.title : "");
  };
  const close = () => setEditor(null);
  const onKey = (e: React.KeyboardEvent) => {
    if (e.key === "Escape") {
      e.stopPropagation();
      if (editor) close();
      else onClose();
    }
  };
  async function send(edit: SlotEdit | null) {
    if (!edit) return;
    if (await onEdit(edit)) close();
  }
  const rename = renameOp(slot, text);
  const add = addOp(slot, text, "");
  const partLabel = domain ? TREE_TEXTS.addSubsystem : TREE_TEXTS.addComponent;

  return (
    <div className="slot-editor" onKeyDown={onKey}>
      {editor === null && (
        <div className="slot-editor-buttons">
          <button type="button" className="doc-chip" onClick={() => open("rename")}>
            {TREE_TEXTS.rename}
          </button>
          <button type="button" className="doc-chip" onClick={() => open("add")}>
            {partLabel}
          </button>
          {!domain && (
            <button type="button" className="doc-chip" onClick={() => open("move")}>
              {TREE_TEXTS.moveTo}
            </button>
          )}
          {!domain && (
            <button type="button" className="doc-chip" onClick={() => open("merge")}>
              {TREE_TEXTS.mergeInto}
            </button>
          )}
          <ConfirmButton className="doc-chip danger" question={TREE_TEXTS.deleteQuestion(slot.title)} team onConfirm={() => void send({ op: removeOp(slot), success: TREE_TEXTS.deleted(slot.title) })}>
            {TREE_TEXTS.delete}
          </ConfirmButton>
          <button type="button" className="doc-chip quiet" onClick={onClose}>
            {TREE_TEXTS.cancel}
          </button>
        </div>
      )}
      {(editor === "rename" || editor === "add") && (
        <form
          className="slot-editor-form"
          onSubmit={(e) => {
            e.preventDefault();
            if (editor === "rename" && rename) void send({ op: rename, success: TREE_TEXTS.renamed(text.trim()) });
            const added = editor === "add" ? addOp(slot, text, newSlotId()) : null;
            if (added) void send({ op: added, success: TREE_TEXTS.added(text.trim()), unfold: slot.id });
          }}
        >
          <input
            className="doc-field"
            autoFocus
            aria-label={editor === "rename" ? TREE_TEXTS.rename : domain ? TREE_TEXTS.subsystemName : TREE_TEXTS.componentName}
            placeholder={editor === "add" ? (domain ? TREE_TEXTS.subsystemName : TREE_TEXTS.componentName) : undefined}
            value={text}
            onChange={(e) => setText(e.target.value)}
          />
          <button type="submit" className="button primary small" disabled={editor === "rename" ? !rename : !add}>
            {editor === "rename" ? TREE_TEXTS.save : TREE_TEXTS.add}
          </button>
          <button type="button" className="button small" onClick={close}>
            {TREE_TEXTS.cancel}
          </button>
        </form>
      )}
      {(editor === "move" || editor === "merge") && (
        <div className="slot-editor-form">
          <select
            className="doc-field"
            autoFocus
            aria-label={editor === "move" ? TREE_TEXTS.moveUnder : TREE_TEXTS.mergeHeading}
            value=""
            onChange={(e) => {
              const to = e.target.value;
              if (!to) return;
              void send(editor === "move" ? { op: moveOp(slot, to), success: TREE_TEXTS.moved } : { op: mergeOp(slot, to), success: TREE_TEXTS.merged });
            }}
          >
            <option value="" disabled>
              {editor === "move" ? TREE_TEXTS.moveUnder : TREE_TEXTS.mergeHeading}
            </option>
            {(editor === "move" ? moveChoices(slot, slots) : mergeChoices(slot, slots)).map((c) => (
              <option key={c.id} value={c.id}>
                {c.label}
              </option>
            ))}
          </select>
          <button type="button" className="button small" onClick={close}>
            {TREE_TEXTS.cancel}
          </button>
        </div>
      )}
    </div>
  );
}
