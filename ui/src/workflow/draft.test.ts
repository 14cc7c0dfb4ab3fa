// The editor's draft: the checks a save runs, in their order, and the
// profile a checked draft is stored as.
import { describe, expect, it } from "vitest";

import { draftOf, emptyField, emptySection, newHeading, profileOfDraft, saveRefusal, type ProfileDraft } from "./draft";
import { fieldServiceExample, newProfileStart } from "./examples";

const named = (): ProfileDraft => ({ ...draftOf(newProfileStart()), name: "Fab" });

describe("the checks of a save", () => {
  // Each case breaks every rule from its own on, so only the first broken one may show.
  const brokenFrom = (n: number): ProfileDraft => {
    const draft = named();
    if (n <= 0) draft.name = "  ";
    if (n <= 1) draft.stepFields = [emptyField()];
    // An added section without a purpose, and up to rule 2 without a name.
    if (n <= 3) draft.sections = [{ ...emptySection(), name: n <= 2 ? "" : "Checks" }];
    if (n <= 4) draft.report = [newHeading([])];
    return draft;
  };
  it.each([
    [0, "Give this workflow a name."],
    [1, "Every item to record needs a name."],
    [2, "Every section needs a name."],
    [3, "Every added section needs a purpose: it is how Zelt decides what belongs there."],
    [4, "Every report section needs a heading."],
    [5, null],
  ])("with rule %i broken first, the refusal is %j", (n, refusal) => {
    expect(saveRefusal(brokenFrom(n))).toBe(refusal);
  });

  it("counts the fields of an added section as items to record", () => {
    const draft = named();
    draft.sections = [{ ...emptySection(), name: "Checks", purpose: "p", fields: [emptyField()] }];
    expect(saveRefusal(draft)).toBe("Every item to record needs a name.");
  });
});

describe("the stored profile", () => {
  it("gets keys from names, trimmed names, and report sources under the new keys", () => {
    const draft = named();
    const a = { ...emptySection(), name: " Checks ", purpose: " what was checked ", fields: [{ ...emptyField(), label: " Done by " }] };
    const b = { ...emptySection(), name: "Checks", purpose: "more checks" };
    draft.sections = [a, b];
    draft.order = ["findings", a.key, "evidence_grid", "hypotheses", "diagnostic_steps", "conclusion", b.key];
    draft.findingFields = [{ ...emptyField(), label: "Lot number", required: true }];
    draft.labels = { findings: " Observations ", hypotheses: "  " };
    draft.report = [
      { key: "section_1", title: " Checks ", source: `section:${b.key}` },
      { key: "section_2", title: "Sign-off", source: "static", body: "Signed:" },
    ];
    const profile = profileOfDraft(draft);
    expect(profile.sections).toEqual([
      { key: "checks", name: "Checks", purpose: "what was checked", fields: [{ key: "done_by", label: "Done by", required: false }] },
      { key: "checks_2", name: "Checks", purpose: "more checks", fields: [] },
    ]);
    expect(profile.section_order).toEqual(["findings", "checks", "evidence_grid", "hypotheses", "diagnostic_steps", "conclusion", "checks_2"]);
    expect(profile.finding_fields).toEqual([{ key: "lot_number", label: "Lot number", required: true }]);
    expect(profile.labels).toEqual({ findings: "Observations" });
    expect(profile.report).toEqual({
      sections: [
        { key: "section_1", title: "Checks", source: "section:checks_2" },
        { key: "section_2", title: "Sign-off", source: "static", body: "Signed:" },
      ],
    });
  });

  it("has no report without headings", () => {
    expect(profileOfDraft(named()).report).toBeNull();
  });

  it.each<[string, "org" | "user", { reading: string; filing: string; indexing: string }, boolean]>([
    ["a shared profile with one text", "org", { reading: "", filing: "File under Power.", indexing: "" }, true],
    ["a shared profile with blank texts", "org", { reading: "  ", filing: "\n", indexing: "" }, false],
    ["a personal profile, whatever it holds", "user", { reading: "Read BW-x.", filing: "", indexing: "" }, false],
  ])("the reading guide of %s is stored: %s", (_case, scope, guide, stored) => {
    const profile = profileOfDraft({ ...named(), scope, guide });
    expect(profile.reading_guide !== undefined).toBe(stored);
  });

  it("cuts each guide text at 4,000 characters", () => {
    const profile = profileOfDraft({ ...named(), guide: { reading: "r".repeat(4_100), filing: "", indexing: "" } });
    expect(profile.reading_guide?.reading).toHaveLength(4_000);
  });

  it("keeps the field service example as it is", () => {
    const example = fieldServiceExample();
    const { reading_guide: _none, ...stored } = example.profile;
    expect(profileOfDraft(draftOf(example))).toEqual(stored);
  });
});
