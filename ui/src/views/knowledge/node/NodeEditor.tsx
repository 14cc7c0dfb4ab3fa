// Editing a node: its title, its type and its content, saved through the
// data layer's node edit with the change stamp, after the node as it was is
// kept in its versions.
import { useState, type FormEvent } from "react";

import { useEditKbNode, type KbNodeChanges, type KbNodeRow } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { snapshotBeforeUserEdit } from "../../../versions";
import { NODE_TEXTS as T, nodeTypeChoices } from "./nodeTexts";

export function NodeEditor({ space, node, onDone }: { space: string; node: KbNodeRow; onDone: () => void }) {
  const edit = useEditKbNode();
  const [title, setTitle] = useState(node.title ?? "");
  const [type, setType] = useState(node.node_type ?? "fact");
  const [content, setContent] = useState(node.content ?? "");
  const [error, setError] = useState<string | null>(null);

  async function save(e: FormEvent) {
    e.preventDefault();
    setError(null);
    try {
      await snapshotBeforeUserEdit(space, "kb_nodes", node.id);
      await edit.mutateAsync({ id: node.id, changes: { title: title.trim() || node.title, node_type: type as KbNodeChanges["node_type"], content } });
      onDone();
    } catch (err) {
      setError(T.saveFailed(errorText(err)));
    }
  }

  return (
    <form className="node-editor" onSubmit={save} onKeyDown={(e) => e.key === "Escape" && (e.stopPropagation(), onDone())}>
      <label className="node-field">
        <span>{T.titleLabel}</span>
        <input value={title} onChange={(e) => setTitle(e.target.value)} autoFocus />
      </label>
      <label className="node-field">
        <span>{T.typeLabel}</span>
        <select value={type} onChange={(e) => setType(e.target.value)}>
          {nodeTypeChoices(node.node_type ?? "").map((t) => (
            <option key={t} value={t}>
              {t}
            </option>
          ))}
        </select>
      </label>
      <label className="node-field">
        <span>{T.contentLabel}</span>
        <textarea value={content} rows={Math.min(24, Math.max(8, content.split("\n").length + 2))} onChange={(e) => setContent(e.target.value)} />
      </label>
      {error && <p className="node-error">{error}</p>}
      <div className="node-actions">
        <button type="submit" className="button primary" disabled={edit.isPending}>
          {edit.isPending ? T.saving : T.save}
        </button>
        <button type="button" className="button" onClick={onDone} disabled={edit.isPending}>
          {T.cancel}
        </button>
      </div>
    </form>
  );
}
