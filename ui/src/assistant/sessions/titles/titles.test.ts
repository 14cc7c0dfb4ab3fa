import { describe, expect, it } from "vitest";

import { provisionalTitle } from "./provisionalTitle";
import { cleanTitle, titleRequestText } from "./sessionTitle";

const words = (n: number, word = "word") => Array.from({ length: n }, () => word).join(" ");

describe("the provisional title", () => {
  it.each([
    ["a short question stays whole", "Why does the stage drift?", "Why does the stage drift?"],
    ["only the first line, trimmed", "  Chamber leak check  \nwith more detail below", "Chamber leak check"],
    ["80 characters exactly stay whole", "x".repeat(80), "x".repeat(80)],
    // "word " × 17 puts the last blank before 80 at 79; the cut keeps 16 words.
    ["a longer line is cut at its last blank after 40", words(20), `${words(16)}…`],
    ["without a blank after 40 it is cut at 80", `${"a".repeat(30)} ${"b".repeat(60)}`, `${"a".repeat(30)} ${"b".repeat(49)}…`],
    ["trailing punctuation goes before the ellipsis", `${"w".repeat(50)}, ;: ${"z".repeat(40)}`, `${"w".repeat(50)}…`],
    ["a blank at 40 itself does not count", `${"a".repeat(40)} ${"b".repeat(50)}`, `${"a".repeat(40)} ${"b".repeat(39)}…`],
  ])("%s", (_case, text, title) => {
    expect(provisionalTitle(text)).toBe(title);
  });
});

describe("the model's title", () => {
  it.each([
    ['"Turbo pump bearing noise."', "Turbo pump bearing noise"],
    ["“Load lock vent fault”\nSecond line", "Load lock vent fault"],
    ["  ''RF match drift...''  ", "RF match drift"],
    ["x".repeat(70), "x".repeat(60)],
    ['"..."', ""],
  ])("%j becomes %j", (answer, title) => {
    expect(cleanTitle(answer)).toBe(title);
  });

  it("is asked with the first 500 characters of the question and 700 of the answer", () => {
    expect(titleRequestText("q".repeat(600), "a".repeat(900))).toBe(`User: ${"q".repeat(500)}\n\nAssistant: ${"a".repeat(700)}`);
  });
});
