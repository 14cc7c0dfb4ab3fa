// Where the user writes: the conversation's frame and pins, the chips of
// what is tagged and attached, the text area with its "@" list, and the row
// below it (depth, attach, context gauge, send or stop). Enter sends, Shift+
// Enter breaks the line; files come from the picker, a paste or a drop.
import { useCallback, useLayoutEffect, useRef, useState, type ClipboardEvent, type DragEvent, type KeyboardEvent } from "react";

import type { AttachedFile, UseChat } from "../../../assistant/sessions";
import { useChatInputStore, type Mention } from "../../../foundation/stores/chatInputStore";
import { CloseIcon } from "../../../foundation/shell/frame/frameIcons";
import { ConfirmDialog } from "../../common/ConfirmButton";
import { PaperclipIcon, SendIcon, StopIcon } from "../chatIcons";
import {
  ATTACH,
  BUSY_PLACEHOLDER,
  CONTINUE,
  EXTRACTING_NOTE,
  MENTION_HINT,
  PLACEHOLDER,
  removeText,
  SEND,
  STOP_GENERATING,
  WAIT_FOR_ATTACHMENT_TIP,
} from "../chatTexts";
import { attachFiles } from "./attachments/attachFlow";
import { AttachmentChips } from "./attachments/AttachmentChips";
import { ContextGauge } from "./ContextGauge";
import { DepthChoice } from "./DepthChoice";
import { MENTION_KINDS, MentionList } from "./mentions/MentionList";
import { insertMention, keptMentions, mentionQueryAt, sameMention } from "./mentions/mentionText";
import { SessionContext } from "./SessionContext";
import { useMentions } from "./useMentions";

export const PICKER_TYPES = "image/png,image/jpeg,image/gif,image/webp,application/pdf";
const MIN_HEIGHT_LIMIT = 160;

interface Question {
  text: string;
  answer: (yes: boolean) => void;
}

export function Composer({ chat }: { chat: UseChat }) {
  const input = useChatInputStore((s) => s.input);
  const mentions = useChatInputStore((s) => s.mentions);
  const [caret, setCaret] = useState<number | null>(null);
  const [warning, setWarning] = useState<string | null>(null);
  const [question, setQuestion] = useState<Question | null>(null);
  const [dropping, setDropping] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);
  const picker = useRef<HTMLInputElement>(null);
  const wantedCaret = useRef<number | null>(null);

  const busy = chat.isLoading;
  const extracting = chat.pendingAttachments.some((a) => a.status === "extracting");
  const search = useMentions(caret === null ? null : mentionQueryAt(input, caret));
  const listOpen = search.query !== null && (search.searching || search.found.length > 0);

  // The text area grows with its text up to half the window (never less than 160 px).
  useLayoutEffect(() => {
    const el = field.current;
    // A stage not laid out yet (its layer still hidden) measures nothing: the rows hold.
    if (!el || el.offsetParent === null) return;
    el.style.height = "auto";
    const limit = Math.max(MIN_HEIGHT_LIMIT, window.innerHeight / 2);
    el.style.height = `${Math.min(el.scrollHeight, limit)}px`;
    el.style.overflowY = el.scrollHeight > limit ? "auto" : "hidden";
    if (wantedCaret.current !== null) {
      el.setSelectionRange(wantedCaret.current, wantedCaret.current);
      wantedCaret.current = null;
    }
  }, [input]);

  const store = useChatInputStore.getState();
  const setText = (text: string, at: number | null) => {
    store.setInput(text);
    store.setMentions(keptMentions(useChatInputStore.getState().mentions, text));
    setCaret(at);
  };

  const choose = (mention: Mention) => {
    if (!search.query) return;
    const next = insertMention(input, search.query, mention.title);
    const held = useChatInputStore.getState().mentions;
    wantedCaret.current = next.caret;
    store.setInput(next.text);
    store.setMentions(held.some((m) => sameMention(m, mention)) ? held : [...held, mention]);
    setCaret(next.caret);
    field.current?.focus();
  };

  const send = () => {
    if (input.trim() === "" || busy) return;
    const tagged = mentions.map((m) => ({ type: m.type, id: m.id, title: m.title }));
    void chat.sendMessage(input, tagged);
    store.clear();
    setWarning(null);
    setCaret(null);
  };

  const onKeyDown = (e: KeyboardEvent<HTMLTextAreaElement>) => {
    if (listOpen) {
      const count = search.found.length;
      if (e.key === "ArrowDown" || e.key === "ArrowUp") {
        e.preventDefault();
        if (count > 0) search.setActive((search.active + (e.key === "ArrowDown" ? 1 : count - 1)) % count);
        return;
      }
      if (e.key === "Enter" || e.key === "Tab") {
        e.preventDefault();
        const chosen = search.found[search.active];
        if (chosen) choose(chosen);
        return;
      }
      if (e.key === "Escape") {
        e.preventDefault();
        e.stopPropagation();
        search.close();
        return;
      }
    }
    if (e.key === "Enter" && !e.shiftKey && !e.nativeEvent.isComposing) {
      e.preventDefault();
      send();
    }
  };

  const answer = useCallback(
    (yes: boolean) => {
      question?.answer(yes);
      setQuestion(null);
    },
    [question],
  );
  const cancelQuestion = useCallback(() => answer(false), [answer]);
  const ask = (text: string) => new Promise<boolean>((answer) => setQuestion({ text, answer }));
  const attach = (files: readonly AttachedFile[]) => {
    if (files.length === 0) return;
    const pendingTokens = chat.pendingAttachments.reduce((sum, a) => sum + a.estimatedInputTokens, 0);
    void attachFiles(files, {
      ask,
      warn: setWarning,
      attach: chat.attachFile,
      usedTokens: chat.contextFullness * chat.contextWindow + pendingTokens,
      contextWindow: chat.contextWindow,
    });
  };

  const onPaste = (e: ClipboardEvent) => {
    const files = [...(e.clipboardData?.files ?? [])];
    if (files.length === 0) return;
    e.preventDefault();
    attach(files);
  };
  const carriesFiles = (e: DragEvent) => [...(e.dataTransfer?.types ?? [])].includes("Files");
  const onDrop = (e: DragEvent) => {
    setDropping(false);
    if (!carriesFiles(e)) return;
    e.preventDefault();
    attach([...e.dataTransfer.files]);
  };

  return (
    <div
      className={dropping ? "chat-composer dropping" : "chat-composer"}
      onDragOver={(e) => {
        if (!carriesFiles(e)) return;
        e.preventDefault();
        setDropping(true);
      }}
      onDragLeave={(e) => e.currentTarget.contains(e.relatedTarget as Node | null) || setDropping(false)}
      onDrop={onDrop}
    >
      <SessionContext sessionId={chat.currentSessionId} />
      {mentions.length > 0 && (
        <div className="chat-chips" aria-label="Tagged">
          {mentions.map((m) => (
            <span key={`${m.type}:${m.id}`} className={`chat-chip mention ${m.type}`} title={m.subtitle}>
              <span className="chat-chip-kind">{MENTION_KINDS[m.type]}</span>
              <span className="chat-chip-label">{m.title}</span>
              <button
                type="button"
                className="chat-chip-remove"
                aria-label={removeText(m.title)}
                onClick={() => store.setMentions(useChatInputStore.getState().mentions.filter((x) => !sameMention(x, m)))}
              >
                <CloseIcon size={9} />
              </button>
            </span>
          ))}
        </div>
      )}
      <AttachmentChips attachments={chat.pendingAttachments} onRemove={(id) => void chat.removeAttachment(id)} />
      {extracting && <p className="chat-composer-note">{EXTRACTING_NOTE}</p>}
      {warning && <p className="chat-composer-note warning">{warning}</p>}
      <div className="chat-input-box">
        {listOpen && (
          <MentionList found={search.found} searching={search.searching} active={search.active} onChoose={choose} onHover={search.setActive} />
        )}
        <textarea
          ref={field}
          className="chat-input"
          aria-label="Message"
          rows={2}
          placeholder={busy ? BUSY_PLACEHOLDER : PLACEHOLDER}
          disabled={busy}
          value={input}
          onChange={(e) => setText(e.target.value, e.target.selectionStart)}
          onSelect={(e) => setCaret(e.currentTarget.selectionStart)}
          onBlur={() => setCaret(null)}
          onKeyDown={onKeyDown}
          onPaste={onPaste}
        />
        {input === "" && !busy && <span className="chat-input-hint">{MENTION_HINT}</span>}
      </div>
      <div className="chat-composer-row">
        <DepthChoice onMode={(mode) => void chat.setModelMode(mode)} />
        <button type="button" className="chat-icon-button" aria-label={ATTACH} title={ATTACH} onClick={() => picker.current?.click()}>
          <PaperclipIcon />
        </button>
        <input
          ref={picker}
          type="file"
          hidden
          multiple
          accept={PICKER_TYPES}
          data-testid="chat-file-picker"
          onChange={(e) => {
            attach([...(e.target.files ?? [])]);
            e.target.value = "";
          }}
        />
        <span className="chat-composer-space" />
        <ContextGauge fullness={chat.contextFullness} />
        {busy ? (
          <button type="button" className="chat-send stop" aria-label={STOP_GENERATING} title={STOP_GENERATING} onClick={chat.stopStreaming}>
            <StopIcon />
          </button>
        ) : (
          <button
            type="button"
            className="chat-send"
            aria-label={SEND}
            title={chat.pendingAttachmentsBusy ? WAIT_FOR_ATTACHMENT_TIP : SEND}
            // A file still being stored or extracted would miss the message.
            disabled={input.trim() === "" || chat.pendingAttachmentsBusy}
            onClick={send}
          >
            <SendIcon />
          </button>
        )}
      </div>
      {question && (
        <ConfirmDialog
          question={question.text}
          confirmLabel={CONTINUE}
          danger={false}
          onCancel={cancelQuestion}
          onConfirm={() => answer(true)}
        />
      )}
    </div>
  );
}
