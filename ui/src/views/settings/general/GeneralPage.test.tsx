// The General page against the fake bridge: the calculations item following
// the runtime's install, the diagnostics bundle, the data folder, the
// shortcuts and the commands switch.
import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { EVENTS } from "../../../foundation/native";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import { diagnosticsFileName } from "./diagnostics";
import { GeneralPage } from "./GeneralPage";

const SENTINEL_KEY = "sk-SENTINEL-9f3b2c";
const MB = 1_000_000;
const runtime = (s: Partial<Record<string, unknown>> = {}) => ({
  installed: false,
  installing: false,
  done_bytes: 0,
  total_bytes: 50 * MB,
  error: null,
  version: "0.27.7",
  ...s,
});

let bridge: FakeBridge;
let status: ReturnType<typeof runtime>;
beforeEach(() => {
  status = runtime();
  bridge = installFakeBridge()
    .on("data_dir", () => "/home/ada/.local/share/zelt")
    .on("python_runtime_status", () => status)
    .on("python_runtime_install", () => (status = runtime({ installing: true })))
    .on("plugin:dialog|save", () => "/home/ada/zelt-diagnostics.zip")
    .on("diagnostics_export", (a: { args: { dest_path: string } }) => ({ path: a.args.dest_path, files: 6, bytes: 1234 }))
    .on("own_model_status", () => ({ config: { base_url: "https://models.example.com/v1", model: "m" }, has_key: true }));
  useSettingsStore.setState({ preferredModel: "claude-sonnet-5", useOwnModel: true, autoUpdate: false, runCommands: true });
  useUIStore.setState({ theme: "dark", webviewZoom: 1.2 });
  useSpaceStore.setState({ orgId: "space-1", currentUser: { id: "u", orgId: "u", teamId: "", name: "Ada", email: "", role: "" } });
});
afterEach(() => {
  uninstallFakeBridge();
  vi.useRealTimers();
});

const flush = () => act(async () => {});
const section = (title: string) => screen.getByRole("region", { name: title });

describe("the calculations item", () => {
  it("follows the install's events: progress with the bar, then ready", async () => {
    render(<GeneralPage />);
    await flush();
    expect(section("Calculations").textContent).toContain(
      "Not downloaded yet: about 50 MB, once. Zelt downloads it the first time it calculates, or now.",
    );
    fireEvent.click(screen.getByRole("button", { name: "Download now" }));
    await flush();
    act(() => bridge.emit(EVENTS.pythonRuntime, runtime({ installing: true, done_bytes: 12_400_000 })));
    expect(section("Calculations").textContent).toContain("Downloading: 12 of 50 MB");
    expect(screen.getByRole("progressbar").getAttribute("aria-valuenow")).toBe("25");
    act(() => bridge.emit(EVENTS.pythonRuntime, runtime({ installed: true, done_bytes: 50 * MB })));
    expect(section("Calculations").textContent).toContain("Ready: Python 3.14, about 50 MB on this computer.");
  });

  it("shows a stopped download with Try again, which installs again", async () => {
    render(<GeneralPage />);
    await flush();
    act(() => bridge.emit(EVENTS.pythonRuntime, runtime({ installing: false, done_bytes: 3 * MB, error: "the server closed the connection" })));
    expect(section("Calculations").textContent).toContain("The download stopped: the server closed the connection.");
    fireEvent.click(screen.getByRole("button", { name: "Try again" }));
    await flush();
    expect(bridge.callsOf("python_runtime_install")).toHaveLength(1);
    expect(section("Calculations").textContent).toContain("Downloading: 0 of 50 MB");
  });

  it("re-reads the status every second while installing, and stops once installed", async () => {
    vi.useFakeTimers();
    status = runtime({ installing: true, done_bytes: 5 * MB });
    render(<GeneralPage />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    const reads = () => bridge.callsOf("python_runtime_status").length;
    expect(reads()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(3000));
    expect(reads()).toBe(4);
    status = runtime({ installed: true });
    await act(() => vi.advanceTimersByTimeAsync(1000));
    await act(() => vi.advanceTimersByTimeAsync(5000));
    expect(reads()).toBe(5);
    expect(section("Calculations").textContent).toContain("Ready: Python 3.14");
  });
});

describe("the diagnostics bundle", () => {
  it("carries only the allowed settings, never a key, and is suggested under today's local date", async () => {
    render(<GeneralPage />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Export diagnostics" }));
    await flush();
    const [save] = bridge.callsOf("plugin:dialog|save");
    expect(save.args).toEqual({
      options: { defaultPath: diagnosticsFileName(new Date()), filters: [{ name: "Zip archive", extensions: ["zip"] }] },
    });
    const [call] = bridge.callsOf("diagnostics_export");
    const args = (call.args as { args: Record<string, string> }).args;
    expect(args.dest_path).toBe("/home/ada/zelt-diagnostics.zip");
    expect(args.app_version).toBe("0.3.4");
    expect(args.space_id).toBe("space-1");
    expect(JSON.parse(args.policy_json)).toEqual({
      preferredModel: "claude-sonnet-5",
      useOwnModel: true,
      autoUpdate: false,
      runCommands: true,
      appVersion: "0.3.4",
      theme: "dark",
      zoomFactor: 1.2,
    });
    expect(args.policy_json).toContain('\n  "preferredModel"');
    expect(JSON.stringify(bridge.calls)).not.toContain(SENTINEL_KEY);
    expect(section("Diagnostics").textContent).toContain("Written: /home/ada/zelt-diagnostics.zip (6 files).");
  });

  it.each([
    [new Date(2026, 0, 5, 23, 59), "zelt-diagnostics-2026-01-05.zip"],
    [new Date(2026, 11, 31, 0, 1), "zelt-diagnostics-2026-12-31.zip"],
  ])("names the file by the local date of %s", (now, name) => {
    expect(diagnosticsFileName(now)).toBe(name);
  });

  it("says why a bundle could not be written", async () => {
    bridge.on("diagnostics_export", () => {
      throw "the folder is read-only";
    });
    render(<GeneralPage />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Export diagnostics" }));
    await flush();
    expect(section("Diagnostics").textContent).toContain("Could not write the bundle: the folder is read-only");
  });
});

describe("the rest of the page", () => {
  it("writes the shortcuts out with Ctrl and Shift, and shows the account's name", async () => {
    render(<GeneralPage />);
    await flush();
    const keys = [...section("Keyboard shortcuts").querySelectorAll("dl > div")].map((d) => d.textContent);
    expect(keys).toEqual([
      "Quick askCtrl K",
      "Toggle chat panelCtrl L",
      "Toggle sidebarCtrl B",
      "Toggle properties panelCtrl I",
      "Close active tabCtrl W",
      "Next tabCtrl Shift ]",
      "Previous tabCtrl Shift [",
    ]);
    expect(section("Account").textContent).toBe("AccountNameAda");
    expect(document.body.textContent).not.toContain("On Windows");
  });

  it("copies the data folder and says Copied for 1.5 s", async () => {
    const copied: string[] = [];
    Object.defineProperty(navigator, "clipboard", { configurable: true, value: { writeText: async (t: string) => void copied.push(t) } });
    vi.useFakeTimers();
    render(<GeneralPage />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByLabelText("Data folder").textContent).toBe("/home/ada/.local/share/zelt");
    fireEvent.click(screen.getByRole("button", { name: "Copy" }));
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(copied).toEqual(["/home/ada/.local/share/zelt"]);
    expect(screen.getByRole("button", { name: "Copied" })).toBeTruthy();
    await act(() => vi.advanceTimersByTimeAsync(1500));
    expect(screen.getByRole("button", { name: "Copy" })).toBeTruthy();
  });

  it("turns commands off and on, and chooses the appearance", async () => {
    render(<GeneralPage />);
    await flush();
    fireEvent.click(screen.getByRole("switch", { name: /Let Zelt run commands/ }));
    expect(useSettingsStore.getState().runCommands).toBe(false);
    fireEvent.click(screen.getByRole("radio", { name: "Light" }));
    expect(useUIStore.getState().theme).toBe("light");
  });

  it("shows each answer of Check for updates in a build with an update feed", async () => {
    bridge.on("plugin:updater|feed", () => "https://downloads.zelt.example/desktop/latest.json");
    let answer: unknown = null;
    bridge.on("plugin:updater|check", () => {
      if (answer === "fail") throw "offline";
      return answer;
    });
    render(<GeneralPage />);
    await flush();
    const check = async () => {
      fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
      await flush();
      return section("Updates").querySelector("[role=status]")?.textContent;
    };
    expect(await check()).toBe("0.3.4 is the latest version.");
    answer = "fail";
    vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(await check()).toBe("Could not reach the update server. Try again later.");
    answer = { version: "0.3.5" };
    expect(await check()).toBe("A newer version is available. See the notice at the bottom of the window.");
    expect(screen.getByRole("switch", { name: /Install updates automatically/ })).toHaveProperty("disabled", false);
  });

  it("says that a build without an update feed has none, and asks the updater nothing", async () => {
    const asked: unknown[] = [];
    bridge.on("plugin:updater|check", () => void asked.push(1));
    render(<GeneralPage />);
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    await flush();
    expect(section("Updates").querySelector("[role=status]")?.textContent).toBe(
      "This build has no update feed, so Zelt cannot check for a newer version. Whoever builds Zelt for you can name one.",
    );
    expect(asked).toEqual([]);
    expect(screen.getByRole("switch", { name: /Install updates automatically/ })).toHaveProperty("disabled", true);
  });
});
