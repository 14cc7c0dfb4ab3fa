// The frame's keyboard: with Ctrl held, B, I and L toggle the sidebar, the
// properties panel and the chat (not while typing in a field), W closes the
// active tab, Shift+] and Shift+[ step through the tabs, and the zoom keys
// zoom. Pages shown in frames send their zoom keys as messages.
import { useEffect } from "react";

import { useTabStore } from "../../stores/tabStore";
import { useUIStore } from "../../stores/uiStore";
import { FRAME_MESSAGES } from "../page/pageEvents";
import { applyStoredZoom, isZoomKey, zoomByKey } from "./zoom";

type KeyLike = Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "shiftKey" | "altKey" | "metaKey" | "target">;

function typingInField(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  return target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName);
}

const TOGGLES: Readonly<Record<string, () => void>> = {
  b: () => useUIStore.getState().toggleSidebar(),
  i: () => useUIStore.getState().togglePropertyPanel(),
  l: () => useUIStore.getState().toggleChatPanel(),
};

/** What a key press does in the frame, or null when the frame leaves it alone. */
export function frameShortcut(e: KeyLike): (() => void) | null {
  if (!e.ctrlKey || e.altKey || e.metaKey) return null;
  const key = e.key;
  if (e.shiftKey && (key === "}" || key === "]" || e.code === "BracketRight")) return () => useTabStore.getState().nextTab();
  if (e.shiftKey && (key === "{" || key === "[" || e.code === "BracketLeft")) return () => useTabStore.getState().prevTab();
  if (isZoomKey(key)) return () => zoomByKey(key);
  const letter = key.toLowerCase();
  if (letter === "w") return () => useTabStore.getState().closeActiveTab();
  const toggle = TOGGLES[letter];
  if (toggle && !typingInField(e.target)) return toggle;
  return null;
}

function onKeyDown(e: KeyboardEvent): void {
  if (e.defaultPrevented) return;
  const action = frameShortcut(e);
  if (!action) return;
  e.preventDefault();
  action();
}

/** Only pages in this window's own frames may zoom it, and only with the zoom keys. */
function fromOwnFrame(source: MessageEventSource | null): boolean {
  if (!source) return false;
  return [...document.querySelectorAll("iframe")].some((frame) => frame.contentWindow === source);
}

function onMessage(e: MessageEvent): void {
  const data = e.data as { type?: unknown; key?: unknown } | null;
  if (!data || typeof data !== "object" || data.type !== FRAME_MESSAGES.zoom) return;
  if (!isZoomKey(data.key) || !fromOwnFrame(e.source)) return;
  zoomByKey(data.key);
}

/** Applies the stored zoom and listens to keys and frame messages; the answer stops listening. */
export function installFrameKeys(): () => void {
  applyStoredZoom();
  window.addEventListener("keydown", onKeyDown);
  window.addEventListener("message", onMessage);
  return () => {
    window.removeEventListener("keydown", onKeyDown);
    window.removeEventListener("message", onMessage);
  };
}

export function useFrameKeys(): void {
  useEffect(() => installFrameKeys(), []);
}
