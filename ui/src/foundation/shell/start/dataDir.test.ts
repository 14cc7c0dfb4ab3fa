import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../native/fakeBridge";
import { resetDataDirCache, zeltDataDir } from "./dataDir";

let bridge: FakeBridge;
beforeEach(() => {
  bridge = installFakeBridge().on("plugin:path|resolve_directory", () => "/home/u/.local/share/dev.zelt.desktop");
  resetDataDirCache();
});
afterEach(() => uninstallFakeBridge());

describe("the application-data directory", () => {
  it.each([
    ["the command's answer", () => "/data/zelt", "/data/zelt", 0],
    ["the path service when the command fails", () => { throw "no data dir"; }, "/home/u/.local/share/dev.zelt.desktop", 1],
    ["the path service when the answer is empty", () => "", "/home/u/.local/share/dev.zelt.desktop", 1],
  ])("%s", async (_case, answer, dir, pathCalls) => {
    bridge.on("data_dir", answer);
    expect(await zeltDataDir()).toBe(dir);
    expect(bridge.callsOf("plugin:path|resolve_directory")).toHaveLength(pathCalls);
  });

  it("a second call costs nothing; a reset asks again", async () => {
    bridge.on("data_dir", () => "/data/zelt");
    await zeltDataDir();
    expect(await zeltDataDir()).toBe("/data/zelt");
    expect(bridge.calls).toHaveLength(1);
    resetDataDirCache();
    await zeltDataDir();
    expect(bridge.callsOf("data_dir")).toHaveLength(2);
  });

  it("when both ways fail, the next call asks again instead of failing for the whole run", async () => {
    bridge.on("data_dir", () => {
      throw "no data dir";
    }).on("plugin:path|resolve_directory", () => {
      throw "no path service";
    });
    await expect(zeltDataDir()).rejects.toBe("no path service");
    bridge.on("data_dir", () => "/data/zelt");
    expect(await zeltDataDir()).toBe("/data/zelt");
  });
});
