// The previous sessions of this space, newest first: a click opens one;
// hovering offers a rename in place and a delete that asks first. A click
// outside or Escape closes the list.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";

import type { SessionListEntry } from "../../../assistant/sessions";
import { formatDateTime } from "../../../foundation/data";
import { hasModalLayer } from "../../common/modalLayers";
import { ConfirmButton } from "../../common/ConfirmButton";
import { PencilIcon, TrashIcon } from "../chatIcons";
import {
  DELETE,
  DELETE_SESSION,
  deleteSessionQuestion,
  NO_PREVIOUS_SESSIONS,
  PREVIOUS_SESSIONS,
  RENAME,
  SESSION_TITLE,
  UNTITLED_SESSION,
} from "../chatTexts";

export interface SessionListProps {
  sessions: readonly SessionListEntry[];
  currentSessionId: string;
  onOpen: (id: string) => void;
  onRename: (id: string, title: string) => void;
  onDelete: (id: string) => void;
  onClose: () => void;
}

const createdText = (createdAt: string): string => formatDateTime(createdAt);

function RenameField({ title, onDone }: { title: string; onDone: (title: string | null) => void }) {
  const [draft, setDraft] = useState(title);
  const done = useRef(false);
  const finish = (value: string | null) => {
    if (done.current) return;
    done.current = true;
    const name = value?.trim() ?? "";
    onDone(value !== null && name !== "" && name !== title ? name : null);
  };
  const onKeyDown = (e: KeyboardEvent) => {
    if (e.key === "Enter") {
      e.preventDefault();
      finish(draft);
    } else if (e.key === "Escape") {
      e.preventDefault();
      e.stopPropagation();
      finish(null);
    }
  };
  return (
    <input
      className="chat-session-rename"
      aria-label={SESSION_TITLE}
      autoFocus
      value={draft}
      onChange={(e) => setDraft(e.target.value)}
      onKeyDown={onKeyDown}
      onBlur={() => finish(draft)}
      onClick={(e) => e.stopPropagation()}
    />
  );
}

export function SessionList({ sessions, currentSessionId, onOpen, onRename, onDelete, onClose }: SessionListProps) {
  const root = useRef<HTMLDivElement>(null);
  const [renaming, setRenaming] = useState<string | null>(null);

  useEffect(() => {
    // A question asked over the list (the delete) owns the clicks and Escape.
    const outside = (e: MouseEvent) => !hasModalLayer() && !root.current?.contains(e.target as Node) && onClose();
    const onKey = (e: globalThis.KeyboardEvent) => e.key === "Escape" && !hasModalLayer() && onClose();
    document.addEventListener("mousedown", outside);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("mousedown", outside);
      document.removeEventListener("keydown", onKey);
    };
  }, [onClose]);

  return (
    <div className="chat-sessions" ref={root} role="dialog" aria-label={PREVIOUS_SESSIONS}>
      <div className="chat-sessions-head">{PREVIOUS_SESSIONS}</div>
      {sessions.length === 0 ? (
        <p className="chat-sessions-empty">{NO_PREVIOUS_SESSIONS}</p>
      ) : (
        <ul className="chat-sessions-list">
          {sessions.map((s) => {
            const title = s.title?.trim() || UNTITLED_SESSION;
            return (
              <li key={s.id} className={s.id === currentSessionId ? "chat-session current" : "chat-session"}>
                {renaming === s.id ? (
                  <RenameField
                    title={s.title ?? ""}
                    onDone={(name) => {
                      setRenaming(null);
                      if (name !== null) onRename(s.id, name);
                    }}
                  />
                ) : (
                  <button type="button" className="chat-session-open" onClick={() => onOpen(s.id)}>
                    <span className="chat-session-title">{title}</span>
                    <span className="chat-session-time">{createdText(s.createdAt)}</span>
                  </button>
                )}
                {renaming !== s.id && (
                  <span className="chat-session-actions">
                    <button type="button" className="chat-icon-button small" aria-label={RENAME} title={RENAME} onClick={() => setRenaming(s.id)}>
                      <PencilIcon />
                    </button>
                    <ConfirmButton
                      className="chat-icon-button small danger"
                      title={DELETE_SESSION}
                      question={deleteSessionQuestion(title)}
                      confirmLabel={DELETE}
                      onConfirm={() => onDelete(s.id)}
                    >
                      <TrashIcon />
                    </ConfirmButton>
                  </span>
                )}
              </li>
            );
          })}
        </ul>
      )}
    </div>
  );
}
