// The conversation as a virtualised list. While the view is within 80 px of
// the bottom it follows what arrives, new messages and a growing answer
// alike; scrolled further up it stays where the user put it and offers
// "Jump to latest".
import { useCallback, useEffect, useRef, useState } from "react";
import { Virtuoso, type VirtuosoHandle } from "react-virtuoso";

import type { ChatMessage } from "../../../assistant/chat";
import { ArrowDownIcon } from "../chatIcons";
import { CONDENSED, JUMP_TO_LATEST } from "../chatTexts";
import { AssistantMessage } from "./AssistantMessage";
import { chatRows, type ChatRow } from "./chatRows";
import { ReasoningFold } from "./ReasoningFold";
import { ToolMessage } from "./ToolMessage";
import { UserBubble } from "./UserBubble";

export const AT_BOTTOM_PX = 80;
/** How long after a wheel turn, a touch or a key a scroll counts as the user's. */
const GESTURE_MS = 400;
const SCROLL_KEYS = new Set(["ArrowUp", "PageUp", "Home", "ArrowDown", "PageDown", "End", " "]);

export interface MessageListProps {
  messages: readonly ChatMessage[];
  condensedUpTo: string | null;
  busy: boolean;
  onEdit: (messageId: string, text: string) => void;
  onRetry: (messageId: string) => void;
  onConfirm: (message: ChatMessage, allow: boolean) => Promise<void>;
  onCancel: (message: ChatMessage) => Promise<void>;
}

function Row({ row, props, lastQuestion }: { row: ChatRow; props: MessageListProps; lastQuestion: string | null }) {
  if (row.kind === "condensed")
    return (
      <div className="chat-condensed" role="separator">
        <span>{CONDENSED}</span>
      </div>
    );
  const m = row.message;
  if (m.role === "user")
    return <UserBubble message={m} busy={props.busy} onEdit={props.onEdit} last={m.id === lastQuestion} onRetry={props.onRetry} />;
  if (m.role === "tool_result") return <ToolMessage message={m} busy={props.busy} onConfirm={props.onConfirm} onCancel={props.onCancel} />;
  if (m.isThinking) return <ReasoningFold message={m} />;
  return <AssistantMessage message={m} />;
}

export function MessageList(props: MessageListProps) {
  const rows = chatRows(props.messages, props.condensedUpTo);
  const lastQuestion = [...props.messages].reverse().find((m) => m.role === "user")?.id ?? null;
  const list = useRef<VirtuosoHandle>(null);
  // Following is the user's choice: it ends when they scroll up and starts
  // again when they come back within the threshold (or jump).
  const [following, setFollowing] = useState(true);
  const followingRef = useRef(true);
  const lastTop = useRef(0);
  const scroller = useRef<HTMLElement | null>(null);

  const follow = (on: boolean) => {
    followingRef.current = on;
    setFollowing(on);
  };

  // Only the user's own scrolling ends following: the list also moves when
  // rows change size or a card is replaced, and that must not count.
  const gestureAt = useRef(0);
  const pointerHeld = useRef(false);
  const onScroll = useCallback(() => {
    const el = scroller.current;
    if (!el) return;
    const top = el.scrollTop;
    const fromBottom = el.scrollHeight - el.clientHeight - top;
    const byUser = pointerHeld.current || Date.now() - gestureAt.current < GESTURE_MS;
    if (byUser && top < lastTop.current - 1 && fromBottom > AT_BOTTOM_PX) follow(false);
    lastTop.current = top;
  }, []);

  const detach = useRef<(() => void) | null>(null);
  const setScroller = useCallback(
    (el: HTMLElement | Window | null) => {
      detach.current?.();
      detach.current = null;
      scroller.current = el instanceof HTMLElement ? el : null;
      const now = scroller.current;
      if (!now) return;
      const gesture = () => {
        gestureAt.current = Date.now();
      };
      const onKey = (e: KeyboardEvent) => SCROLL_KEYS.has(e.key) && gesture();
      const press = () => {
        pointerHeld.current = true;
      };
      const release = () => {
        pointerHeld.current = false;
      };
      now.addEventListener("scroll", onScroll, { passive: true });
      now.addEventListener("wheel", gesture, { passive: true });
      now.addEventListener("touchmove", gesture, { passive: true });
      now.addEventListener("keydown", onKey);
      now.addEventListener("pointerdown", press);
      window.addEventListener("pointerup", release);
      detach.current = () => {
        now.removeEventListener("scroll", onScroll);
        now.removeEventListener("wheel", gesture);
        now.removeEventListener("touchmove", gesture);
        now.removeEventListener("keydown", onKey);
        now.removeEventListener("pointerdown", press);
        window.removeEventListener("pointerup", release);
      };
    },
    [onScroll],
  );
  useEffect(() => () => setScroller(null), [setScroller]);

  const toLatest = () => list.current?.scrollToIndex({ index: "LAST", align: "end", behavior: "auto" });

  return (
    <div className="chat-messages">
      <Virtuoso
        ref={list}
        className="chat-list"
        data={rows}
        computeItemKey={(_, row) => row.key}
        initialTopMostItemIndex={{ index: "LAST", align: "end" }}
        atBottomThreshold={AT_BOTTOM_PX}
        atBottomStateChange={(atBottom) => atBottom && follow(true)}
        followOutput={() => (followingRef.current ? "auto" : false)}
        // A growing answer changes the height without a new row.
        totalListHeightChanged={() => followingRef.current && toLatest()}
        scrollerRef={setScroller}
        increaseViewportBy={{ top: 600, bottom: 300 }}
        components={{ Footer: ListFoot }}
        itemContent={(_, row) => <Row row={row} props={props} lastQuestion={lastQuestion} />}
      />
      {!following && rows.length > 0 && (
        <button
          type="button"
          className="chat-jump"
          onClick={() => {
            follow(true);
            toLatest();
          }}
        >
          <ArrowDownIcon />
          {JUMP_TO_LATEST}
        </button>
      )}
    </div>
  );
}

const ListFoot = () => <div className="chat-list-foot" />;
