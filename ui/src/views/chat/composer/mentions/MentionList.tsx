// The list "@" opens above the text area: workspace files, knowledge and
// cases, each with its kind and where it lives; the composer moves through
// it with the arrow keys.
import type { Mention, MentionType } from "../../../../foundation/stores/chatInputStore";
import { SEARCHING } from "../../chatTexts";

export const MENTION_KINDS: Readonly<Record<MentionType, string>> = {
  "workspace-file": "Workspace",
  "kb-node": "KB",
  investigation: "Case",
};

export interface MentionListProps {
  found: readonly Mention[];
  searching: boolean;
  active: number;
  onChoose: (mention: Mention) => void;
  onHover: (index: number) => void;
}

export function MentionList({ found, searching, active, onChoose, onHover }: MentionListProps) {
  return (
    <div className="chat-mentions" role="listbox" aria-label="Mentions">
      {searching && found.length === 0 && <div className="chat-mentions-note">{SEARCHING}</div>}
      {!searching && found.length === 0 && <div className="chat-mentions-note">Nothing found</div>}
      {found.map((m, i) => (
        <div
          key={`${m.type}:${m.id}`}
          role="option"
          aria-selected={i === active}
          className={i === active ? "chat-mention-option active" : "chat-mention-option"}
          // Chosen before the text area loses the caret.
          onMouseDown={(e) => {
            e.preventDefault();
            onChoose(m);
          }}
          onMouseEnter={() => onHover(i)}
        >
          <span className={`chat-mention-kind ${m.type}`}>{MENTION_KINDS[m.type]}</span>
          <span className="chat-mention-title">{m.title}</span>
          {m.subtitle && <span className="chat-mention-subtitle">{m.subtitle}</span>}
        </div>
      ))}
    </div>
  );
}
