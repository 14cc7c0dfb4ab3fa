// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../native/fakeBridge";
import { useUIStore } from "../../stores/uiStore";
import { readText, removeKey, STORAGE_KEYS, writeText } from "../page/storage";
import { applyStoredZoom, zoomByKey } from "./zoom";

let fake: FakeBridge;
beforeEach(() => {
  fake = installFakeBridge().on("plugin:webview|set_webview_zoom", () => null);
  removeKey(STORAGE_KEYS.zoomFactor);
  useUIStore.setState({ webviewZoom: 1 });
});
afterEach(() => uninstallFakeBridge());

const zoomCalls = () => fake.callsOf("plugin:webview|set_webview_zoom").map((c) => c.args);

describe("the stored zoom applied at start", () => {
  it.each([
    ["3", 1.8],
    ["0.2", 0.6],
    ["abc", 1],
    ["", 1],
    [null, 1],
    ["1.5", 1.5],
    ["1.24", 1.2],
  ])("stored %j applies %d", (stored, applied) => {
    if (stored !== null) writeText(STORAGE_KEYS.zoomFactor, stored);
    expect(applyStoredZoom()).toBe(applied);
    expect(useUIStore.getState().webviewZoom).toBe(applied);
    expect(zoomCalls()).toEqual([{ label: "main", value: applied }]);
  });
});

describe("the zoom keys", () => {
  it.each([
    ["ten steps in from 1 end exactly on 1.8", 1, Array(10).fill("="), 1.8],
    ["'+' zooms in like '='", 1, ["+", "+"], 1.2],
    ["ten steps out from 1 end exactly on 0.6", 1, Array(10).fill("-"), 0.6],
    ["'0' goes back to 1", 1.7, ["0"], 1],
    ["in and out again lands back on 1", 1, ["=", "=", "=", "-", "-", "-"], 1],
  ])("%s", (_case, start, keys, end) => {
    useUIStore.setState({ webviewZoom: start });
    for (const key of keys) zoomByKey(key as "=");
    expect(useUIStore.getState().webviewZoom).toBe(end);
    expect(readText(STORAGE_KEYS.zoomFactor)).toBe(String(end));
  });

  it("each change tells the web view of main and stores the factor", () => {
    zoomByKey("=");
    zoomByKey("-");
    zoomByKey("-");
    expect(zoomCalls()).toEqual([
      { label: "main", value: 1.1 },
      { label: "main", value: 1 },
      { label: "main", value: 0.9 },
    ]);
    expect(readText(STORAGE_KEYS.zoomFactor)).toBe("0.9");
  });
});
