// The files waiting to go with the next message: name, size or state, and
// a button that takes each off again.
import type { ChatAttachment } from "../../../../assistant/sessions";
import { CloseIcon } from "../../../../foundation/shell/frame/frameIcons";
import { FileIcon } from "../../chatIcons";
import { EXTRACTING, FAILED, removeText } from "../../chatTexts";
import { sizeText } from "./sizeText";

export function AttachmentChips({ attachments, onRemove }: { attachments: readonly ChatAttachment[]; onRemove: (id: string) => void }) {
  if (attachments.length === 0) return null;
  return (
    <div className="chat-chips" aria-label="Attachments">
      {attachments.map((a) => (
        <span key={a.id} className={`chat-chip attachment ${a.status}`} title={a.status === "failed" ? (a.error ?? undefined) : undefined}>
          <FileIcon />
          <span className="chat-chip-label">{a.filename}</span>
          <span className="chat-chip-meta">{sizeText(a.sizeBytes)}</span>
          {a.status === "extracting" && <span className="chat-chip-state">{EXTRACTING}</span>}
          {a.status === "failed" && <span className="chat-chip-state failed">{FAILED}</span>}
          <button type="button" className="chat-chip-remove" aria-label={removeText(a.filename)} title={removeText(a.filename)} onClick={() => onRemove(a.id)}>
            <CloseIcon size={9} />
          </button>
        </span>
      ))}
    </div>
  );
}
