// @vitest-environment jsdom
// The update check at start and on request, against the shell's updater
// service on the fake bridge, with the notices it leaves.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { startUpdateChecks, UPDATE_CHECK_DELAY_MS } from "../../../foundation/shell/start/boot";
import { updateChecks } from "../../../foundation/shell/start/startHooks";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { registerUpdateCheck } from "./registerUpdateCheck";
import { checkForUpdatesNow, scheduleUpdateCheck } from "./updates";
import * as T from "./updateTexts";

interface Shown {
  kind: string;
  title: string;
  id?: string;
  description?: string;
  duration?: number;
  action?: { label: string; onClick: () => void };
  cancel?: { label: string };
}
const shown = vi.hoisted(() => [] as Shown[]);
vi.mock("sonner", () => {
  const record = (kind: string) => (title: string, options: Omit<Shown, "kind" | "title"> = {}) => {
    shown.push({ kind, title, ...options });
    return options.id;
  };
  return { toast: Object.assign(record("message"), { success: record("success"), error: record("error"), loading: record("loading") }) };
});

let bridge: FakeBridge;
let offered: string | null;
let installFails: string | null;
const settle = async () => {
  for (let i = 0; i < 20; i++) await Promise.resolve();
};

beforeEach(() => {
  shown.length = 0;
  offered = "0.3.5";
  installFails = null;
  bridge = installFakeBridge()
    .on("plugin:updater|check", () => (offered ? { version: offered, current_version: "0.3.4" } : null))
    .on("plugin:updater|download_and_install", () => {
      if (installFails) throw installFails;
      return null;
    })
    .on("plugin:process|restart", () => null)
    .on("plugin:updater|feed", () => "https://downloads.zelt.example/desktop/latest.json");
  useSettingsStore.setState({ autoUpdate: false });
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  uninstallFakeBridge();
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("the update check at start", () => {
  it("runs once, 8 s after start, through the shell's updater service", async () => {
    vi.useFakeTimers();
    registerUpdateCheck();
    startUpdateChecks();
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS - 1);
    expect(bridge.callsOf("plugin:updater|check")).toHaveLength(0);
    await vi.advanceTimersByTimeAsync(1);
    await vi.advanceTimersByTimeAsync(60_000);
    expect(bridge.callsOf("plugin:updater|check")).toHaveLength(1);
    expect(shown.map((s) => s.title)).toEqual([T.availableTitle("0.3.5")]);
  });

  it("is registered as the start-up's update step once", () => {
    registerUpdateCheck();
    registerUpdateCheck();
    expect(updateChecks.list().filter((f) => f === scheduleUpdateCheck)).toHaveLength(1);
  });

  it("offers the update with Update and Later when installing is left to the user", async () => {
    await scheduleUpdateCheck();
    expect(shown).toEqual([
      expect.objectContaining({
        title: "Zelt 0.3.5 is available",
        description: T.AVAILABLE_BODY,
        duration: Infinity,
        action: expect.objectContaining({ label: "Update" }),
        cancel: expect.objectContaining({ label: "Later" }),
      }),
    ]);
    shown[0].action!.onClick();
    await settle();
    expect(shown.map((s) => [s.title, s.description])).toEqual([
      ["Zelt 0.3.5 is available", T.AVAILABLE_BODY],
      [T.DOWNLOADING, undefined],
      ["Update installed", T.INSTALLED_BODY],
    ]);
    expect(shown[2].action!.label).toBe("Restart now");
    expect(shown[2].cancel!.label).toBe("Later");
    shown[2].action!.onClick();
    expect(bridge.callsOf("plugin:process|restart")).toHaveLength(1);
  });

  it("with automatic updates installs silently and says the version is ready, with Restart now", async () => {
    useSettingsStore.setState({ autoUpdate: true });
    await scheduleUpdateCheck();
    expect(bridge.callsOf("plugin:updater|download_and_install")).toHaveLength(1);
    expect(bridge.callsOf("plugin:updater|download_and_install")[0].args).toEqual({ onEvent: expect.stringMatching(/^__CHANNEL__:\d+$/) });
    expect(shown).toEqual([
      expect.objectContaining({ title: "Zelt 0.3.5 is ready", description: T.READY_BODY, duration: 15_000, action: expect.objectContaining({ label: "Restart now" }) }),
    ]);
  });

  it("falls back to the offer when the silent install fails, and a failed requested install says why", async () => {
    useSettingsStore.setState({ autoUpdate: true });
    installFails = "The package's signature does not match.";
    await scheduleUpdateCheck();
    expect(shown.map((s) => [s.title, s.description])).toEqual([["Zelt 0.3.5 is available", T.AUTO_INSTALL_FAILED_BODY]]);
    shown[0].action!.onClick();
    await settle();
    expect(shown.at(-1)!.title).toBe("Update failed: The package's signature does not match.");
  });

  it("gives every notice the same id", async () => {
    useSettingsStore.setState({ autoUpdate: true });
    await scheduleUpdateCheck();
    useSettingsStore.setState({ autoUpdate: false });
    await scheduleUpdateCheck();
    shown.at(-1)!.action!.onClick();
    await settle();
    installFails = "offline";
    shown.find((s) => s.kind === "message")!.action!.onClick();
    await settle();
    expect(shown.length).toBeGreaterThanOrEqual(5);
    expect(new Set(shown.map((s) => s.id))).toEqual(new Set([T.UPDATE_TOAST_ID]));
  });

  it("ends silently when nothing is newer, and only logs a failed check", async () => {
    offered = null;
    await scheduleUpdateCheck();
    bridge.on("plugin:updater|check", () => {
      throw "no network";
    });
    await scheduleUpdateCheck();
    expect(shown).toEqual([]);
    expect(console.warn).toHaveBeenCalledWith(T.CHECK_FAILED_LOG, "no network");
  });
});

describe("Check for updates", () => {
  it.each([
    ["a newer version", (): void => {}, "available", 1],
    ["no newer version", (): void => void (offered = null), "latest", 0],
    ["an unreachable server", (): void => void bridge.on("plugin:updater|check", (): never => { throw "offline"; }), "error", 0],
  ] as const)("answers %s as %s", async (_case, arrange, outcome, notices) => {
    arrange();
    expect(await checkForUpdatesNow()).toBe(outcome);
    await settle();
    expect(shown).toHaveLength(notices);
  });
});

describe("a build without an update feed", () => {
  it("checks nothing at start, even with automatic updates on, and answers a requested check with no_feed", async () => {
    bridge.on("plugin:updater|feed", () => null);
    useSettingsStore.setState({ autoUpdate: true });
    vi.useFakeTimers();
    registerUpdateCheck();
    startUpdateChecks();
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS + 60_000);
    expect(await checkForUpdatesNow()).toBe("no_feed");
    await settle();
    expect(bridge.callsOf("plugin:updater|check")).toHaveLength(0);
    expect(bridge.callsOf("plugin:updater|download_and_install")).toHaveLength(0);
    expect(shown).toEqual([]);
  });
});
