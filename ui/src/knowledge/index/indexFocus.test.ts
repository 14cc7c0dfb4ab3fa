// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

import { readingStart, spaceResets } from "../../foundation/shell/start/startHooks";
import { consumePendingIndexFocus, requestIndexFocus, type IndexFocus } from "./indexFocus";
import * as upkeep from "./normalizeIndexAreas";
import { registerIndexUpkeep } from "./registerIndexUpkeep";

afterEach(() => {
  consumePendingIndexFocus();
  vi.restoreAllMocks();
});

describe("requestIndexFocus", () => {
  it("sends the window event and keeps the request until a view takes it", () => {
    const seen: IndexFocus[] = [];
    const listener = (e: Event) => seen.push((e as CustomEvent<IndexFocus>).detail);
    window.addEventListener("system-index-focus", listener);
    requestIndexFocus("acme-bw300");
    requestIndexFocus("acme-bw300");
    window.removeEventListener("system-index-focus", listener);
    expect(seen.map((f) => f.key)).toEqual(["acme-bw300", "acme-bw300"]);
    expect(seen[1]!.gen).toBeGreaterThan(seen[0]!.gen);
    expect(consumePendingIndexFocus()).toEqual(seen[1]);
    expect(consumePendingIndexFocus()).toBeNull();
  });
});

describe("registerIndexUpkeep", () => {
  it("puts the upkeep of every machine into the start-up once, and forgets a pending focus with its space", async () => {
    const normalize = vi.spyOn(upkeep, "normalizeIndexAreas").mockResolvedValue({ renamed: 0, merged: 0, repaired: 0, missing: [] });
    const before = readingStart.list().length;
    registerIndexUpkeep();
    registerIndexUpkeep();
    expect(readingStart.list()).toHaveLength(before + 1);
    await readingStart.list().at(-1)!();
    expect(normalize).toHaveBeenCalledWith();

    requestIndexFocus("m1");
    for (const reset of spaceResets.list()) reset();
    expect(consumePendingIndexFocus()).toBeNull();
  });
});
