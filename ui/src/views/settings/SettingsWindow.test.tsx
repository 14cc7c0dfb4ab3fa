// The settings window's pages: which one opens, and how the window closes.
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installFakeBridge, uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { useSettingsStore } from "../../foundation/stores/settingsStore";
import { setHostedBaseUrlForTests } from "../../model/hosted/hostedService";
import { fakeOwnModel } from "../../model/testing/fakeOwnModel";
import { SettingsWindow } from "./SettingsWindow";

beforeEach(() => {
  const bridge = installFakeBridge()
    .on("data_dir", () => "/home/ada/.local/share/zelt")
    .on("python_runtime_status", () => ({ installed: true, installing: false, done_bytes: 0, total_bytes: 50_000_000, error: null, version: "0.27" }));
  fakeOwnModel(bridge, { config: null });
  useSettingsStore.setState({ settingsOpen: false, settingsCategory: "general" });
});
afterEach(() => uninstallFakeBridge());

const flush = () => act(async () => {});
const pageTitle = () => document.querySelector(".settings-page-head h2")?.textContent;

describe("the settings window", () => {
  it.each([
    ["general", "General"],
    ["ai", "AI"],
    ["AI", "AI"],
    ["sync", "Sync"],
    ["Knowledge quality", "Knowledge quality"],
    ["workflow", "Workflow"],
    ["billing", "General"],
    ["", "General"],
  ])("opened with the page name %j shows %s", async (name, title) => {
    render(<SettingsWindow />);
    act(() => useSettingsStore.getState().openSettings(name || undefined));
    await flush();
    expect(pageTitle()).toBe(title);
  });

  it.each([
    ["with the hosted models", "https://models.example.com", "AIResponse depth, your own model"],
    ["without the hosted models", null, "AIYour own model, meaning search"],
  ])("in a build %s, shows the pages in order with their summaries, and the later pages their title and hint", async (_, hosted, ai) => {
    setHostedBaseUrlForTests(hosted);
    try {
      render(<SettingsWindow />);
      act(() => useSettingsStore.getState().openSettings("sync"));
      await flush();
      expect([...document.querySelectorAll(".settings-nav-item")].map((b) => b.textContent)).toEqual([
        "GeneralAccount, appearance, updates, shortcuts",
        ai,
        "WorkflowCase sections, fields, report layout",
        "SyncYour laptops, what travels",
        "Knowledge qualityTest questions, failed lookups",
      ]);
      expect(screen.getByText("Keep Zelt the same on all your laptops")).toBeTruthy();
    } finally {
      setHostedBaseUrlForTests(null);
    }
  });

  it("opens next time on the page chosen last", async () => {
    render(<SettingsWindow />);
    act(() => useSettingsStore.getState().openSettings());
    await flush();
    fireEvent.click(screen.getByRole("button", { name: /^AI/ }));
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(useSettingsStore.getState().settingsOpen).toBe(false);
    act(() => useSettingsStore.getState().openSettings());
    await flush();
    expect(pageTitle()).toBe("AI");
  });

  it("closes with Escape", async () => {
    render(<SettingsWindow />);
    act(() => useSettingsStore.getState().openSettings());
    await flush();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(useSettingsStore.getState().settingsOpen).toBe(false);
    expect(screen.queryByRole("dialog")).toBeNull();
  });
});
