// The name rule of team spaces: what is cleaned, cut, kept and refused.
import { describe, expect, it } from "vitest";

import { NAME_TEXTS } from "../spaceTexts";
import { normalizeSpaceName } from "./normalizeSpaceName";
import { checkTeamSpaceName } from "./teamSpaceName";

const seventy = "a".repeat(70);
const astral = "𝒜".repeat(70); // outside the Basic Multilingual Plane: two UTF-16 units each

describe("normalizeSpaceName", () => {
  it.each([
    ["two blanks between words become one", "Service  team", "Service team"],
    ["blanks around are trimmed, tabs and line breaks are blanks", "\t Etch\nline ", "Etch line"],
    ["70 letters are cut to 60", seventy, "a".repeat(60)],
    ["70 astral letters are cut to 60 code points", astral, "𝒜".repeat(60)],
    ["a name of only emoji is kept", "🚀🔧", "🚀🔧"],
    ["filler characters become blanks", "Etch\u3164\u3164team\u2800", "Etch team"],
    ["a Hangul filler alone is nothing", "\u115F\u1160", null],
    ["control characters are removed", "Et\u0007ch\u0000", "Etch"],
    ["format characters are removed", "E\u200Btc\u00ADh\u200E", "Etch"],
    ["a joiner between two symbols stays", "Crew 👨\u200D🔧", "Crew 👨\u200D🔧"],
    ["a joiner after a variation selector stays", "❤\uFE0F\u200D🔥", "❤\uFE0F\u200D🔥"],
    ["a joiner between letters goes", "a\u200Db", "ab"],
    ["a cut through an emoji leaves no joiner at the end", `${"a".repeat(58)} 👨\u200D🔧`, `${"a".repeat(58)} 👨`],
    ["NFC: a decomposed letter is composed", "Caf\u0065\u0301", "Caf\u00E9"],
    ["only blanks and marks are nothing", "  \u200B ", null],
    ["punctuation alone is nothing", "-- . --", null],
  ])("%s", (_case, text, expected) => {
    expect(normalizeSpaceName(text)).toBe(expected);
  });
});

describe("checkTeamSpaceName", () => {
  const mine = [{ id: "t1", name: "Etch team" }];
  it.each([
    ["Personal with blanks around it", "  Personal ", NAME_TEXTS.personal],
    ["personal in other letters", "PERSONAL", NAME_TEXTS.personal],
    ["a name of nothing", " \u3164 ", NAME_TEXTS.empty],
    ["another case of a team space's name", "etch  TEAM", NAME_TEXTS.taken("etch TEAM")],
  ])("refuses %s", (_case, text, reason) => {
    expect(checkTeamSpaceName(text, mine)).toEqual({ ok: false, reason });
  });

  it("keeps the cleaned name, and a space may keep its own name", () => {
    expect(checkTeamSpaceName(" Litho  bay ", mine)).toEqual({ ok: true, name: "Litho bay" });
    expect(checkTeamSpaceName("ETCH team", mine, "t1")).toEqual({ ok: true, name: "ETCH team" });
  });
});
