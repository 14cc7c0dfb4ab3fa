// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../native/fakeBridge";
import { useTabStore, type Tab } from "../../stores/tabStore";
import { useUIStore } from "../../stores/uiStore";
import { readText, removeKey, STORAGE_KEYS } from "../page/storage";
import { installFrameKeys } from "./keyboard";

const tab = (id: string): Tab => ({ id, type: "kb-node", title: id, isPreview: false, isDirty: false });

let fake: FakeBridge;
let stop: () => void;
beforeEach(() => {
  fake = installFakeBridge().on("plugin:webview|set_webview_zoom", () => null);
  removeKey(STORAGE_KEYS.zoomFactor);
  useUIStore.setState({ sidebarOpen: true, propertyPanelOpen: false, chatPanelOpen: true, mainWindowOpen: true, webviewZoom: 1 });
  useTabStore.setState({ tabs: [tab("a"), tab("b"), tab("c")], activeTabId: "b" });
  stop = installFrameKeys();
});
afterEach(() => {
  stop();
  document.body.innerHTML = "";
  uninstallFakeBridge();
});

const snapshot = () => {
  const ui = useUIStore.getState();
  const tabs = useTabStore.getState();
  return {
    sidebar: ui.sidebarOpen,
    properties: ui.propertyPanelOpen,
    chat: ui.chatPanelOpen,
    zoom: ui.webviewZoom,
    tabs: tabs.tabs.map((t) => t.id).join(""),
    active: tabs.activeTabId,
  };
};
const before = { sidebar: true, properties: false, chat: true, zoom: 1, tabs: "abc", active: "b" };

function press(init: KeyboardEventInit, target: EventTarget = document.body): KeyboardEvent {
  const event = new KeyboardEvent("keydown", { bubbles: true, cancelable: true, ...init });
  target.dispatchEvent(event);
  return event;
}

describe("the shortcuts with Ctrl held", () => {
  it.each([
    ["Ctrl+B toggles the sidebar", { key: "b" }, { sidebar: false }],
    ["Ctrl+I toggles the properties panel", { key: "i" }, { properties: true }],
    ["Ctrl+L toggles the chat", { key: "l" }, { chat: false }],
    ["Ctrl+W closes the active tab", { key: "w" }, { tabs: "ac", active: "c" }],
    ["Ctrl+Shift+] goes to the next tab", { key: "}", code: "BracketRight", shiftKey: true }, { active: "c" }],
    ["Ctrl+Shift+[ goes to the previous tab", { key: "{", code: "BracketLeft", shiftKey: true }, { active: "a" }],
    ["Ctrl+= zooms in", { key: "=" }, { zoom: 1.1 }],
    ["Ctrl++ zooms in", { key: "+", shiftKey: true }, { zoom: 1.1 }],
    ["Ctrl+- zooms out", { key: "-" }, { zoom: 0.9 }],
  ])("%s", (_case, init, change) => {
    const event = press({ ctrlKey: true, ...init });
    expect(snapshot()).toEqual({ ...before, ...change });
    expect(event.defaultPrevented).toBe(true);
  });

  it("Ctrl+0 goes back to 1 and stores it", () => {
    useUIStore.setState({ webviewZoom: 1.4 });
    press({ ctrlKey: true, key: "0" });
    expect([useUIStore.getState().webviewZoom, readText(STORAGE_KEYS.zoomFactor)]).toEqual([1, "1"]);
  });

  it.each([
    ["the letter alone", { key: "b" }],
    ["Ctrl with Alt", { key: "b", ctrlKey: true, altKey: true }],
    ["another letter", { key: "q", ctrlKey: true }],
  ])("%s does nothing", (_case, init) => {
    const event = press(init);
    expect(snapshot()).toEqual(before);
    expect(event.defaultPrevented).toBe(false);
  });
});

describe("typing in a field", () => {
  it.each(["input", "textarea"])("Ctrl+B, I and L leave the layout alone in an %s", (tag) => {
    const field = document.body.appendChild(document.createElement(tag));
    field.focus();
    for (const key of ["b", "i", "l"]) expect(press({ ctrlKey: true, key }, field).defaultPrevented).toBe(false);
    expect(snapshot()).toEqual(before);
  });

  it("Ctrl+W and the zoom still work there", () => {
    const field = document.body.appendChild(document.createElement("textarea"));
    press({ ctrlKey: true, key: "w" }, field);
    press({ ctrlKey: true, key: "=" }, field);
    expect(snapshot()).toEqual({ ...before, tabs: "ac", active: "c", zoom: 1.1 });
  });
});

describe("zoom messages from framed pages", () => {
  const frameWindow = () => {
    const frame = document.body.appendChild(document.createElement("iframe"));
    return frame.contentWindow!;
  };
  const post = (data: unknown, source: Window | null) => window.dispatchEvent(new MessageEvent("message", { data, source }));

  it.each([
    ["=", 1.1],
    ["+", 1.1],
    ["-", 0.9],
    ["0", 1],
  ])("{type zelt-zoom, key %j} acts as the key", (key, zoom) => {
    useUIStore.setState({ webviewZoom: key === "0" ? 1.5 : 1 });
    post({ type: "zelt-zoom", key }, frameWindow());
    expect(useUIStore.getState().webviewZoom).toBe(zoom);
    expect(fake.callsOf("plugin:webview|set_webview_zoom").at(-1)?.args).toEqual({ label: "main", value: zoom });
  });

  it.each([
    ["a key that is not a zoom key", { type: "zelt-zoom", key: "9" }, "frame"],
    ["another message type", { type: "zelt-open-link", key: "=" }, "frame"],
    ["a window that is not one of our frames", { type: "zelt-zoom", key: "=" }, "other"],
    ["no source at all", { type: "zelt-zoom", key: "=" }, "none"],
  ])("%s is ignored", (_case, data, from) => {
    const source = from === "frame" ? frameWindow() : from === "other" ? window : null;
    post(data, source);
    expect(snapshot()).toEqual(before);
  });
});
