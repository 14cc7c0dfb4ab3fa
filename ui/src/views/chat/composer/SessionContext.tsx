// What rides in every turn of this conversation, shown above the composer:
// the frame of a design decision or an explanation, and the pinned results.
// Each folds open; both are read again when a tool changes them.
import { useEffect, useState } from "react";

import { frameMarkdown, readFrame, type Frame } from "../../../assistant/frames";
import { listPins, type Pin } from "../../../assistant/pins";
import { PAGE_EVENTS } from "../../../foundation/shell/page/pageEvents";
import { MarkdownContent } from "../../../markdown";

interface Held {
  sessionId: string;
  frame: Frame | null;
  pins: Pin[];
}

function useSessionContext(sessionId: string): Held {
  const [held, setHeld] = useState<Held>({ sessionId, frame: null, pins: [] });
  useEffect(() => {
    let live = true;
    const read = () => {
      Promise.all([readFrame(sessionId), listPins(sessionId)]).then(
        ([frame, pins]) => live && setHeld({ sessionId, frame, pins }),
        (e) => console.warn("[chat] the conversation's frame and pins could not be read:", e),
      );
    };
    read();
    const onChange = (e: Event) => {
      const detail = (e as CustomEvent<{ sessionId?: string }>).detail;
      if (!detail?.sessionId || detail.sessionId === sessionId) read();
    };
    window.addEventListener(PAGE_EVENTS.frameChanged, onChange);
    window.addEventListener(PAGE_EVENTS.pinsChanged, onChange);
    return () => {
      live = false;
      window.removeEventListener(PAGE_EVENTS.frameChanged, onChange);
      window.removeEventListener(PAGE_EVENTS.pinsChanged, onChange);
    };
  }, [sessionId]);
  return held.sessionId === sessionId ? held : { sessionId, frame: null, pins: [] };
}

const frameTitle = (frame: Frame): string => (frame.mode === "design" ? frame.question : frame.topic) || "Frame";

export function SessionContext({ sessionId }: { sessionId: string }) {
  const { frame, pins } = useSessionContext(sessionId);
  if (!frame && pins.length === 0) return null;
  return (
    <div className="chat-context">
      {frame && (
        <details className="chat-context-item frame">
          <summary>
            <span className="chat-context-kind">{frame.mode === "design" ? "Design frame" : "Explanation frame"}</span>
            <span className="chat-context-title">{frameTitle(frame)}</span>
          </summary>
          <MarkdownContent className="chat-context-body" content={frameMarkdown(frame)} />
        </details>
      )}
      {pins.map((pin, i) => (
        <details key={pin.id || i} className="chat-context-item pin">
          <summary>
            <span className="chat-context-kind">Pinned</span>
            <span className="chat-context-title">{pin.title}</span>
          </summary>
          <MarkdownContent className="chat-context-body" content={pin.content} />
        </details>
      ))}
    </div>
  );
}
