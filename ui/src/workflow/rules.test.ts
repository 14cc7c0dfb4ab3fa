// The pure rules of a profile: keys made from names, the order of a case's
// sections, and how a stored row is read.
import { describe, expect, it } from "vitest";

import { deriveKeys, newDraftKey } from "./keys";
import { parseProfileRow, type StoredProfileRow } from "./parseProfile";
import { BUILT_IN_SECTIONS, emptyProfile, type CustomSection } from "./profile";
import { sectionOrder } from "./sectionOrder";

describe("keys made from names", () => {
  it.each<[string, string[], readonly string[], (RegExp | string)[]]>([
    ["two sections named Checks", ["Checks", "Checks"], BUILT_IN_SECTIONS, ["checks", "checks_2"]],
    ["a name of punctuation only", ["!!!"], [], [/^item_[0-9a-f]{6}$/]],
    ["a name of 40 letters", ["a".repeat(40)], [], ["a".repeat(32)]],
    ["a custom section named Findings", ["Findings"], BUILT_IN_SECTIONS, ["findings_2"]],
    ["runs of other characters", ["  Lot  number / ID "], [], ["lot_number_id"]],
    ["a third clash", ["Owner", "owner", "OWNER!"], [], ["owner", "owner_2", "owner_3"]],
  ])("%s", (_case, names, reserved, expected) => {
    const keys = deriveKeys(names.map((name) => ({ key: newDraftKey(), name })), reserved);
    keys.forEach((key, i) => {
      const want = expected[i];
      if (typeof want === "string") expect(key).toBe(want);
      else expect(key).toMatch(want);
    });
  });

  it("keeps the keys of items already saved, and a new one steps around them", () => {
    expect(deriveKeys([{ key: newDraftKey(), name: "Owner" }, { key: "owner", name: "Renamed" }])).toEqual(["owner_2", "owner"]);
  });
});

describe("the order of a case's sections", () => {
  const custom = (key: string): CustomSection => ({ key, name: key, purpose: "p", fields: [] });
  it.each<[string, string[], string[], string[]]>([
    [
      "without evidence_grid it comes just before hypotheses",
      ["findings", "hypotheses", "diagnostic_steps", "conclusion"],
      [],
      ["findings", "evidence_grid", "hypotheses", "diagnostic_steps", "conclusion"],
    ],
    [
      "without hypotheses either, both follow the named ones at the end",
      ["conclusion", "findings", "diagnostic_steps"],
      [],
      ["conclusion", "findings", "diagnostic_steps", "evidence_grid", "hypotheses"],
    ],
    [
      "unknown keys are dropped and duplicates kept once",
      ["hypotheses", "gone", "findings", "hypotheses", "checks", "checks"],
      ["checks"],
      ["evidence_grid", "hypotheses", "findings", "checks", "diagnostic_steps", "conclusion"],
    ],
    ["an empty order gives the built-ins, then the custom sections", [], ["extra"], [...BUILT_IN_SECTIONS, "extra"]],
  ])("%s", (_case, order, sections, expected) => {
    expect(sectionOrder({ section_order: order, sections: sections.map(custom) })).toEqual(expected);
  });
});

describe("reading a stored row", () => {
  const row = (profile_json: unknown): StoredProfileRow => ({
    id: "p1",
    org_id: "s1",
    scope: "org",
    owner_user_id: null,
    name: "P",
    profile_json,
    is_active: 1,
    created_at: "2026-01-01 00:00:00",
    updated_at: "2026-01-01 00:00:00",
  });

  it.each([["[]"], ["null"], ["not json"], [[]], [7]])("a profile_json of %j is skipped", (json) => {
    expect(parseProfileRow(row(json))).toBeNull();
  });

  it("fills what is missing and drops what cannot be used", () => {
    const parsed = parseProfileRow(
      row(
        JSON.stringify({
          sections: [
            { key: "containment", name: "Containment", fields: [{ key: "by", label: "Done by" }] },
            { key: "nameless" },
            { name: "keyless" },
            "not a section",
          ],
          report: { title: "Report" },
          reading_guide: { reading: "Read", filing: 3 },
        }),
      ),
    );
    expect(parsed?.profile).toEqual({
      ...emptyProfile(),
      sections: [{ key: "containment", name: "Containment", purpose: "", fields: [{ key: "by", label: "Done by", required: false }] }],
      report: null,
      reading_guide: { reading: "Read", filing: "3", indexing: "" },
    });
  });
});
