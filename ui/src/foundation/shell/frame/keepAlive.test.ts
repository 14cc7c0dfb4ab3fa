import { describe, expect, it } from "vitest";

import { keptAlive, shownNow } from "./keepAlive";

describe("workspace pages kept alive", () => {
  it.each([
    ["the active one and the three shown before it", ["e", "d", "c", "b", "a"], "e", ["e", "d", "c", "b"]],
    ["closed tabs drop out", ["e", "d", "x", "c", "b"], "e", ["e", "d", "c", "b"]],
    ["with another kind of tab active, the last three", ["c", "b", "a"], null, ["c", "b", "a"]],
  ])("%s", (_case, history, active, kept) => {
    expect(keptAlive(history, new Set(["a", "b", "c", "d", "e"]), active)).toEqual(kept);
  });

  it("keeps a page with unsaved edits however long ago it was shown", () => {
    expect(keptAlive(["f", "e", "d", "c", "b", "a"], new Set(["a", "b", "c", "d", "e", "f"]), "f", new Set(["a", "f"]))).toEqual(["f", "e", "d", "c", "a"]);
  });

  it("showing a tab moves it to the front", () => {
    expect(shownNow(["c", "b", "a"], "a")).toEqual(["a", "c", "b"]);
  });
});
