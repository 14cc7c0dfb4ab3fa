import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../native/fakeBridge";
import { useSettingsStore } from "../../stores/settingsStore";
import { loadRunningVersion } from "./runningVersion";

let bridge: FakeBridge;

beforeEach(() => {
  bridge = installFakeBridge();
  useSettingsStore.setState({ appVersion: "0.3.4" });
});
afterEach(() => {
  uninstallFakeBridge();
  vi.restoreAllMocks();
});

describe("the running version", () => {
  it("is the one the shell answers, as a release stamps it", async () => {
    bridge.on("plugin:app|version", () => "0.3.5");
    await loadRunningVersion();
    expect(useSettingsStore.getState().appVersion).toBe("0.3.5");
  });

  it.each([
    ["an empty answer", () => ""],
    ["a failing call", () => {
      throw new Error("no shell");
    }],
  ])("stays as it was after %s", async (_case, answer) => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("plugin:app|version", answer);
    await loadRunningVersion();
    expect(useSettingsStore.getState().appVersion).toBe("0.3.4");
  });
});
