// Quick ask: one question answered from the current space's knowledge in a
// dialog above the frame, without a chat. Ctrl+K (⌘K on macOS) toggles it,
// the title bar's Quick Ask opens it; Escape, a click outside and the close
// button close it. The frame mounts it keyed by the space, so a new space
// starts with a closed, empty dialog.
import { useCallback, useEffect, useRef, useState, type FormEvent } from "react";
import { toast } from "sonner";

import { errorText } from "../../foundation/native";
import { PAGE_EVENTS } from "../../foundation/shell/page/pageEvents";
import { holdFocusPlace } from "../../foundation/shell/popup/focusReturn";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { MarkdownContent } from "../../markdown";
import { ConnectModelNotice } from "../common/ConnectModelNotice";
import { openModalLayer } from "../common/modalLayers";
import { useModelMissing } from "../common/ownModelConnection";
import { askQuickly, startCaseFromQuestion } from "./askQuickly";
import { QUICK_ASK_TEXTS as T } from "./quickAskTexts";
import "./quickAsk.css";

const FOCUS_DELAY_MS = 30;

const onMac = () => typeof navigator !== "undefined" && /Mac/i.test(navigator.platform);

/** Ctrl+K, or ⌘K on macOS. */
export function isQuickAskKey(e: Pick<KeyboardEvent, "key" | "ctrlKey" | "metaKey" | "altKey" | "shiftKey">): boolean {
  if (e.key.toLowerCase() !== "k" || e.altKey || e.shiftKey) return false;
  return onMac() ? e.metaKey && !e.ctrlKey : e.ctrlKey && !e.metaKey;
}

export function QuickAskDialog() {
  const modelMissing = useModelMissing();
  const orgId = useSpaceStore((s) => s.orgId);
  const userId = useSpaceStore((s) => s.currentUserId);
  const [open, setOpen] = useState(false);
  const [question, setQuestion] = useState("");
  const [answer, setAnswer] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  // Set before any render, so a second Enter in the same moment is ignored.
  const asking = useRef(false);
  const input = useRef<HTMLInputElement>(null);
  const asked = useRef<AbortController | null>(null);
  const isOpen = useRef(false);
  isOpen.current = open;

  const close = useCallback(() => {
    asked.current?.abort();
    asked.current = null;
    asking.current = false;
    setOpen(false);
    setQuestion("");
    setAnswer(null);
    setError(null);
    setBusy(false);
  }, []);

  useEffect(() => {
    const onKey = (e: KeyboardEvent) => {
      if (isQuickAskKey(e)) {
        e.preventDefault();
        if (isOpen.current) close();
        else setOpen(true);
      }
    };
    const onOpen = () => setOpen(true);
    window.addEventListener("keydown", onKey);
    window.addEventListener(PAGE_EVENTS.openQuickAsk, onOpen);
    return () => {
      window.removeEventListener("keydown", onKey);
      window.removeEventListener(PAGE_EVENTS.openQuickAsk, onOpen);
    };
  }, [close]);

  useEffect(() => {
    if (!open) return;
    const closeLayer = openModalLayer();
    const giveBack = holdFocusPlace();
    const focus = setTimeout(() => input.current?.focus(), FOCUS_DELAY_MS);
    const onEscape = (e: KeyboardEvent) => {
      if (e.key !== "Escape") return;
      e.preventDefault();
      closeLayer();
      close();
    };
    window.addEventListener("keydown", onEscape);
    return () => {
      clearTimeout(focus);
      window.removeEventListener("keydown", onEscape);
      closeLayer();
      giveBack();
    };
  }, [open, close]);

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    const text = question.trim();
    if (text === "" || asking.current) return;
    asking.current = true;
    const controller = new AbortController();
    asked.current = controller;
    setBusy(true);
    setAnswer(null);
    setError(null);
    try {
      const reply = await askQuickly(orgId, text, controller.signal);
      if (!controller.signal.aborted) setAnswer(reply);
    } catch (failure) {
      if (!controller.signal.aborted) setError(errorText(failure) || T.failed);
    } finally {
      if (asked.current === controller) {
        asked.current = null;
        asking.current = false;
        setBusy(false);
      }
    }
  };

  const startCase = async () => {
    if (starting) return;
    setStarting(true);
    try {
      await startCaseFromQuestion(orgId, userId, question);
      close();
    } catch (failure) {
      toast.error(T.caseFailed + errorText(failure));
    } finally {
      setStarting(false);
    }
  };

  if (!open) return null;
  return (
    <div className="quick-ask-backdrop" onMouseDown={(e) => e.target === e.currentTarget && close()}>
      <div className="quick-ask-box" role="dialog" aria-modal="true" aria-label={T.title}>
        <form className="quick-ask-form" onSubmit={submit}>
          <SearchIcon />
          <input
            ref={input}
            className="quick-ask-input"
            value={question}
            onChange={(e) => setQuestion(e.target.value)}
            placeholder={T.placeholder}
            aria-label={T.title}
            spellCheck={false}
            autoComplete="off"
          />
          <kbd className="quick-ask-key">Enter</kbd>
          <button type="button" className="quick-ask-close" onClick={close} aria-label={T.close}>
            ×
          </button>
        </form>
        <div className="quick-ask-body" aria-live="polite">
          {busy ? (
            <div className="quick-ask-busy">
              <span className="quick-ask-spinner" aria-hidden="true" />
              {T.busy}
            </div>
          ) : error !== null ? (
            <div className="quick-ask-error" role="alert">
              {error}
            </div>
          ) : answer !== null ? (
            <>
              <MarkdownContent className="quick-ask-answer" content={answer} />
              <div className="quick-ask-actions">
                <button type="button" className="quick-ask-case" onClick={startCase} disabled={starting}>
                  {T.startCase}
                </button>
              </div>
            </>
          ) : modelMissing ? (
            <ConnectModelNotice compact onOpened={close} />
          ) : (
            <p className="quick-ask-hint">{T.hint}</p>
          )}
        </div>
      </div>
    </div>
  );
}

function SearchIcon() {
  return (
    <svg className="quick-ask-icon" viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
      <circle cx="7" cy="7" r="4.8" fill="none" stroke="currentColor" strokeWidth="1.6" />
      <path d="M10.6 10.6 14 14" stroke="currentColor" strokeWidth="1.6" strokeLinecap="round" />
    </svg>
  );
}
