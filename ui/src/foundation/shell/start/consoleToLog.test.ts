import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../native/fakeBridge";
import { forwardConsoleToLog, logMessageOf } from "./consoleToLog";

let bridge: FakeBridge;
let uninstall: () => void;
let written: Array<[string, unknown[]]>;

beforeEach(() => {
  written = [];
  // What reaches the real console, below the copy.
  vi.spyOn(console, "warn").mockImplementation((...a) => void written.push(["warn", a]));
  vi.spyOn(console, "error").mockImplementation((...a) => void written.push(["error", a]));
  bridge = installFakeBridge().on("plugin:log|log", () => null);
  uninstall = forwardConsoleToLog();
});
afterEach(() => {
  uninstall();
  vi.restoreAllMocks();
  uninstallFakeBridge();
});

const sent = () => bridge.callsOf("plugin:log|log").map((c) => c.args);

class DiskError extends Error {
  name = "DiskError";
}

describe("console warnings and errors in the native log", () => {
  it.each([
    ["an error as name: message", [new TypeError("x is undefined")], "TypeError: x is undefined"],
    ["an error of its own kind", ["[sync]", new DiskError("full")], "[sync] DiskError: full"],
    ["objects as JSON", ["[reading] job", { id: 3, state: "failed" }, [1, "a"]], '[reading] job {"id":3,"state":"failed"} [1,"a"]'],
    ["plain values as text", ["count", 3, true, null, undefined], "count 3 true null undefined"],
    ["an object that cannot be JSON", [(() => { const o: Record<string, unknown> = {}; o.self = o; return o; })()], "[object Object]"],
  ])("%s", (_case, args, message) => {
    expect(logMessageOf(args)).toBe(message);
  });

  it("cuts the message at 4,000 characters", () => {
    expect(logMessageOf(["x".repeat(3_998), "yyyy"])).toBe(`${"x".repeat(3_998)} y`);
    expect(logMessageOf(["z".repeat(9_000)])).toHaveLength(4_000);
  });

  it("sends warnings at level 4 and errors at level 5, and still writes them to the console", () => {
    console.warn("[sync] slow", { s: 2 });
    console.error(new Error("boom"));
    expect(sent()).toEqual([
      { level: 4, message: '[sync] slow {"s":2}' },
      { level: 5, message: "Error: boom" },
    ]);
    expect(written.map(([m]) => m)).toEqual(["warn", "error"]);
  });

  it("is installed once: a second install copies nothing twice", () => {
    forwardConsoleToLog();
    console.warn("once");
    expect(sent()).toHaveLength(1);
  });

  it("a rejecting log call produces no further console output", async () => {
    bridge.on("plugin:log|log", () => {
      throw "Command plugin:log|log not allowed by ACL";
    });
    console.warn("[updater] check failed");
    await new Promise((r) => setTimeout(r, 10));
    expect(written).toEqual([["warn", ["[updater] check failed"]]]);
    expect(sent()).toHaveLength(1);
  });

  it("what the console receives while a message is being sent is not sent again", () => {
    bridge.on("plugin:log|log", () => {
      console.error("the bridge complains");
      return null;
    });
    console.warn("first");
    expect(sent().map((a) => (a as { message: string }).message)).toEqual(["first"]);
    expect(written.map(([, a]) => a[0])).toEqual(["first", "the bridge complains"]);
  });
});
