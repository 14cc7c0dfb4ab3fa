// The chat panel's tests: a `useChat` answer whose operations are spies, the
// view rendered with the query cache and fixed list measurements, and the
// page's scrolling as far as the list needs it in jsdom.
import { QueryClientProvider } from "@tanstack/react-query";
import { act, fireEvent, render } from "@testing-library/react";
import type { ReactElement } from "react";
import { VirtuosoMockContext } from "react-virtuoso";
import { vi } from "vitest";

import type { ChatMessage } from "../../../assistant/chat";
import type { UseChat } from "../../../assistant/sessions";
import { makeQueryClient } from "../../../foundation/data";
import { installFakeBridge } from "../../../foundation/native/fakeBridge";
import { ChatView } from "../ChatView";

export const VIEWPORT = 400;
export const ROW = 50;

export function fakeChat(overrides: Partial<UseChat> = {}): UseChat {
  const done = () => vi.fn(async () => undefined);
  return {
    messages: [],
    currentSessionId: "session-1",
    isLoading: false,
    error: null,
    sessionCost: 0,
    toolCallCount: 0,
    sessions: [],
    showHistory: false,
    sendMessage: done(),
    stopStreaming: vi.fn(),
    confirmTool: done(),
    cancelTool: done(),
    notifyIngestSettled: done(),
    clearChat: done(),
    loadSession: done(),
    toggleHistory: done(),
    modelMode: "standard",
    setModelMode: done(),
    latestSummary: null,
    contextFullness: 0,
    contextWindow: 200_000,
    notice: null,
    pendingAttachments: [],
    pendingAttachmentsBusy: false,
    attachFile: vi.fn(async () => null),
    removeAttachment: done(),
    sessionRecap: null,
    dismissRecap: done(),
    editAndResend: done(),
    retryQuestion: done(),
    deleteSession: done(),
    renameSession: done(),
    ...overrides,
  };
}

let at = Date.parse("2026-03-02T09:00:00Z");
export function message(role: ChatMessage["role"], content: string, extra: Partial<ChatMessage> = {}): ChatMessage {
  at += 1000;
  return { id: `m-${at}`, role, content, timestamp: new Date(at).toISOString(), ...extra };
}

/** The view around a chat, with the list measured as `VIEWPORT` px high and `ROW` px a row. */
export function renderChat(chat: UseChat) {
  const client = makeQueryClient();
  const wrap = (c: UseChat): ReactElement => (
    <QueryClientProvider client={client}>
      <VirtuosoMockContext.Provider value={{ viewportHeight: VIEWPORT, itemHeight: ROW }}>
        <ChatView chat={c} />
      </VirtuosoMockContext.Provider>
    </QueryClientProvider>
  );
  const view = render(wrap(chat));
  return { ...view, update: (next: UseChat) => view.rerender(wrap(next)) };
}

/** A fake bridge for views without records: no own model, and empty reads. */
export function installQuietBridge() {
  return installFakeBridge()
    .on("own_model_status", () => ({ config: null, has_key: false }))
    .on("db_execute", () => ({ rows: [] }));
}

/**
 * The list's scroller with the sizes a browser would report for `rows.count`
 * rows (jsdom lays nothing out); the count may change as the test goes on.
 */
export function measuredScroller(container: HTMLElement, rows: { count: number }): HTMLElement {
  const el = container.querySelector("[data-virtuoso-scroller]") as HTMLElement;
  Object.defineProperty(el, "scrollHeight", { configurable: true, get: () => rows.count * ROW });
  Object.defineProperty(el, "clientHeight", { configurable: true, get: () => VIEWPORT });
  return el;
}

/** A scroll of the list; `byUser` turns the wheel first, as a person's scroll does. */
export async function scrollListTo(el: HTMLElement, top: number, byUser = false): Promise<void> {
  if (byUser) fireEvent.wheel(el, { deltaY: top < el.scrollTop ? -100 : 100 });
  el.scrollTop = top;
  fireEvent.scroll(el);
  await act(async () => {
    await new Promise((r) => setTimeout(r, 30));
  });
}

/** Lets the list draw, scrolled to its end as a browser leaves it after the first layout. */
export async function showList(container: HTMLElement, rowCount: number): Promise<void> {
  await act(async () => {
    await new Promise((r) => setTimeout(r, 20));
  });
  const el = container.querySelector("[data-virtuoso-scroller]") as HTMLElement | null;
  if (!el) return;
  await scrollListTo(measuredScroller(container, { count: rowCount }), Math.max(0, rowCount * ROW - VIEWPORT));
  // The list shows its rows once it settled at the initial item.
  await act(async () => {
    await new Promise((r) => setTimeout(r, 150));
  });
}
