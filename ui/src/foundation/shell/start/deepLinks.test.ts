// The links the application is opened with reach the join-link store, each
// batch whole and in order: the start links, then every "deep-link://new-url".
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../native/fakeBridge";
import { useJoinLinkStore } from "../../stores/joinLinkStore";
import { followDeepLinks } from "./deepLinks";

let bridge: FakeBridge;
const links = () => useJoinLinkStore.getState().links;
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  bridge = installFakeBridge();
  useJoinLinkStore.getState().setLinks([]);
});
afterEach(() => {
  uninstallFakeBridge();
  vi.restoreAllMocks();
});

describe("following deep links", () => {
  it("keeps the start links, then each new batch, and ignores what is no list of texts", async () => {
    bridge.on("plugin:deep-link|get_current", () => ["zelt://settings", "zelt://join#a=x"]);
    const stop = followDeepLinks();
    await settle();
    expect(links()).toEqual(["zelt://settings", "zelt://join#a=x"]);
    bridge.emit("deep-link://new-url", ["zelt://join#a=y", 7]);
    expect(links()).toEqual(["zelt://join#a=y"]);
    bridge.emit("deep-link://new-url", null);
    bridge.emit("deep-link://new-url", []);
    expect(links()).toEqual(["zelt://join#a=y"]);
    stop();
    bridge.emit("deep-link://new-url", ["zelt://join#a=z"]);
    expect(links()).toEqual(["zelt://join#a=y"]);
  });

  it("logs a start link it could not read", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("plugin:deep-link|get_current", () => {
      throw "The deep-link service is not ready";
    });
    followDeepLinks()();
    await settle();
    expect(warn).toHaveBeenCalledWith("Could not read the link Zelt was opened with", "The deep-link service is not ready");
    expect(links()).toEqual([]);
  });
});
