import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../native/fakeBridge";
import { useSettingsStore } from "../../stores/settingsStore";
import { useUIStore } from "../../stores/uiStore";
import { PAGE_EVENTS } from "../page/pageEvents";
import { TitleBar } from "./TitleBar";

let fake: FakeBridge;
let maximized: boolean;
beforeEach(() => {
  maximized = false;
  fake = installFakeBridge()
    .on("plugin:window|is_maximized", () => maximized)
    .on("plugin:window|toggle_maximize", () => null)
    .on("plugin:window|minimize", () => null)
    .on("plugin:window|close", () => null);
  useUIStore.setState({ sidebarOpen: true, mainWindowOpen: true, chatPanelOpen: true });
  useSettingsStore.setState({ settingsOpen: false });
});
afterEach(() => uninstallFakeBridge());

const flush = () => act(async () => {});
const button = (name: string) => screen.getByRole("button", { name });

describe("the title bar", () => {
  it("shows the mark and Zelt, and Quick Ask with its shortcut", async () => {
    render(<TitleBar />);
    await flush();
    expect(document.querySelector(".titlebar-brand")!.textContent).toBe("Zelt");
    expect(document.querySelector(".quick-ask")!.textContent).toBe("Quick AskCtrl K");
  });

  it.each([
    ["Toggle Sidebar (Ctrl B)", { sidebar: false, main: true, chat: true }],
    ["Toggle Main Window", { sidebar: true, main: false, chat: true }],
    ["Toggle Chat (Ctrl L)", { sidebar: true, main: true, chat: false }],
  ])("%s toggles through the store", async (tip, after) => {
    render(<TitleBar />);
    await flush();
    expect(button(tip).getAttribute("title")).toBe(tip);
    fireEvent.click(button(tip));
    const ui = useUIStore.getState();
    expect({ sidebar: ui.sidebarOpen, main: ui.mainWindowOpen, chat: ui.chatPanelOpen }).toEqual(after);
  });

  it("Quick Ask sends its event and Settings opens the settings", async () => {
    let heard = 0;
    const hear = () => heard++;
    window.addEventListener(PAGE_EVENTS.openQuickAsk, hear);
    render(<TitleBar />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: /Quick Ask/ }));
    fireEvent.click(button("Settings"));
    window.removeEventListener(PAGE_EVENTS.openQuickAsk, hear);
    expect([heard, useSettingsStore.getState().settingsOpen]).toEqual([1, true]);
  });

  it("Maximize and Restore follow is_maximized, asked again on each state change of main", async () => {
    render(<TitleBar />);
    await flush();
    expect(button("Maximize")).toBeTruthy();
    fireEvent.click(button("Maximize"));
    maximized = true;
    fake.emit("window-resized", { label: "main", maximized: true });
    await flush();
    expect(button("Restore")).toBeTruthy();
    // A state change of another window asks nothing.
    const asked = fake.callsOf("plugin:window|is_maximized").length;
    fake.emit("window-resized", { label: "other", maximized: false });
    await flush();
    expect(fake.callsOf("plugin:window|is_maximized").length).toBe(asked);
    expect(fake.callsOf("plugin:window|toggle_maximize").map((c) => c.args)).toEqual([{ label: "main" }]);
  });

  it("a window that starts maximized shows Restore", async () => {
    maximized = true;
    render(<TitleBar />);
    await flush();
    expect(button("Restore")).toBeTruthy();
  });

  it.each([
    ["Minimize", "plugin:window|minimize"],
    ["Close", "plugin:window|close"],
  ])("%s calls %s for main", async (name, cmd) => {
    render(<TitleBar />);
    await flush();
    fireEvent.click(button(name));
    expect(fake.callsOf(cmd).map((c) => c.args)).toEqual([{ label: "main" }]);
  });
});
