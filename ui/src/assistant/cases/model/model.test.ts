// The case record's rules without the database: reading stored members,
// hypothesis ids, the class history's trim, calibration and the fix
// follow-up, and the workflow's field checks.
import { describe, expect, it } from "vitest";

import { caseOf } from "../testing/caseFixture";
import { calibrationBins, calibrationPoints, concludingFields, fixFollowUpDue } from "./calibration";
import type { Calibration, ClassHistoryEntry } from "./caseTypes";
import { trimHistory } from "./classHistory";
import { assignHypothesisIds } from "./hypothesisIds";
import { readHypotheses } from "./readMembers";
import { checkWorkflowFields } from "./workflowFields";

const DAY = 86_400_000;
const CONCLUDED = "2026-03-01T12:00:00.000Z";

describe("reading stored hypotheses", () => {
  it("gives ids to those without, skipping ids in use or named by links; an unreadable confidence reads as unknown", () => {
    const stored = JSON.stringify([{ claim: "A", confidence: "high" }, { id: "H1", claim: "B", confidence: 0.4 }, { claim: "C", confidence: 0.2 }, { claim: "" }]);
    const { hypotheses, idsAssigned } = readHypotheses(stored, [{ text: "f", citation: "", links: [{ hypothesis: "H2", relation: "supports", strength: "weak" }] }]);
    expect(idsAssigned).toBe(true);
    expect(hypotheses.map((h) => [h.id, h.claim, h.confidence, h.confidenceUnknown ?? false])).toEqual([
      ["H3", "A", 0, true],
      ["H1", "B", 0.4, false],
      ["H4", "C", 0.2, false],
    ]);
    expect(readHypotheses("not json", []).hypotheses).toEqual([]);
  });
});

describe("hypothesis ids", () => {
  const current = [
    { id: "H1", claim: "Heater drifts", confidence: 0.5 },
    { id: "H2", claim: "Lens heats", confidence: 0.3 },
  ];
  const history: ClassHistoryEntry[] = [{ at: "t", classes: [], ranking: [{ id: "H4", uid: "u4", confidence: 0.1, claim: "Resist ages" }] }];
  it.each([
    ["the same claims keep their ids in any order", [{ claim: "lens heats" }, { claim: "Heater drifts." }], ["H2", "H1"]],
    ["a given current id is kept", [{ givenId: "h2", claim: "Lens heats a lot" }], ["H2"]],
    ["a given id goes to the current id that carries its claim", [{ givenId: "H1", claim: "Lens heats" }, { claim: "Heater drifts" }], ["H2", "H1"]],
    ["a past claim takes back its id", [{ claim: "Resist ages" }], ["H4"]],
    ["a past id given with a new claim is kept", [{ givenId: "H4", claim: "Resist is old" }], ["H4"]],
    ["a past id is not kept for a claim another id has", [{ givenId: "H4", claim: "Lens heats" }], ["H2"]],
    ["a new claim gets the number above all ids", [{ claim: "Stage bends" }, { givenId: "H7", claim: "Chuck warps" }], ["H5", "H6"]],
  ])("%s", (_story, proposed, ids) => {
    expect(assignHypothesisIds(proposed, current, [], history)).toEqual(ids);
  });
});

describe("the class history", () => {
  it("keeps every entry that first named an id, and the newest of the rest, up to 40", () => {
    const entry = (i: number, ids: string[]): ClassHistoryEntry => ({ at: String(i), classes: [], ranking: ids.map((id) => ({ id, confidence: 0.5, claim: id })) });
    const entries = Array.from({ length: 50 }, (_, i) => entry(i, i < 5 ? [`H${i + 1}`] : ["H1"]));
    const kept = trimHistory(entries);
    expect(kept).toHaveLength(40);
    expect(kept.slice(0, 5).map((e) => e.at)).toEqual(["0", "1", "2", "3", "4"]);
    expect(kept[5]!.at).toBe("15");
    expect(trimHistory(entries.slice(0, 40))).toHaveLength(40);
  });
});

describe("calibration", () => {
  const calibration = (confirmed: string | null, rankings: Calibration["rankings"], final: Calibration["hypotheses"]): Calibration => ({
    at: "t",
    outcome: "confirmed",
    confirmed,
    hypotheses: final,
    rankings,
  });
  const first = { at: "t0", hypotheses: [{ id: "H1", confidence: 0.9 }, { id: "H2", confidence: 0.1 }] };
  const final = [
    { id: "H3", claim: "", confidence: 0.6, rank: 1 },
    { id: "H2", claim: "", confidence: null, rank: 2 },
  ];

  it("scores the first ranking that holds the cause; with none every hypothesis of the first ranking was wrong", () => {
    expect(calibrationPoints(calibration("H2", [first], final))).toEqual([
      { confidence: 0.9, right: false },
      { confidence: 0.1, right: true },
    ]);
    expect(calibrationPoints(calibration("H3", [first], final))).toEqual([{ confidence: 0.6, right: true }]);
    expect(calibrationPoints(calibration("none", [first], final))).toEqual([
      { confidence: 0.9, right: false },
      { confidence: 0.1, right: false },
    ]);
    expect(calibrationPoints(calibration(null, [first], final))).toEqual([]);
    expect(calibrationPoints({ ...calibration("H2", [first], final), outcome: "partial" })).toEqual([]);
  });

  it("sorts points into five bins, a confidence of 1 in the last", () => {
    const bins = calibrationBins([
      { confidence: 0, right: false },
      { confidence: 0.19, right: true },
      { confidence: 0.2, right: true },
      { confidence: 1, right: true },
      { confidence: 0.8, right: false },
    ]);
    expect(bins.map((b) => [b.count, Number(b.meanConfidence.toFixed(3)), b.shareRight])).toEqual([
      [2, 0.095, 0.5],
      [1, 0.2, 1],
      [0, 0.5, null],
      [0, 0.7, null],
      [2, 0.9, 0.5],
    ]);
  });

  it("keeps the conclusion time and a cause named earlier when concluded again the same way", () => {
    const c = caseOf({
      status: "concluded",
      outcome: "confirmed",
      concludedAt: CONCLUDED,
      calibration: { ...calibration("H2", [], []), confirmed_by: "user" },
      hypotheses: [{ id: "H2", claim: "Lens heats", confidence: 0.7 }],
    });
    const again = concludingFields(c, "confirmed", null, "agent", "2026-04-01T00:00:00.000Z");
    expect(again).toMatchObject({ concluded_at: CONCLUDED, calibration: { confirmed: "H2", confirmed_by: "user" } });
    expect(concludingFields(c, "partial", null, "agent", "2026-04-01T00:00:00.000Z")).toMatchObject({
      concluded_at: "2026-04-01T00:00:00.000Z",
      calibration: { confirmed: null },
    });
  });
});

describe("the fix follow-up", () => {
  const confirmed = caseOf({ status: "concluded", outcome: "confirmed", concludedAt: CONCLUDED });
  const at = (days: number) => new Date(Date.parse(CONCLUDED) + days * DAY);
  it.each([
    [29, false],
    [30, true],
    [90, true],
    [91, false],
  ])("is due %i days after a confirmed fix: %s", (days, due) => {
    expect(fixFollowUpDue(confirmed, at(days))).toBe(due);
  });

  it("is not due once answered after the conclusion, nor for other outcomes", () => {
    expect(fixFollowUpDue({ ...confirmed, header: { fix_held: "yes", fix_checked_at: "2026-03-20T00:00:00.000Z" } }, at(40))).toBe(false);
    expect(fixFollowUpDue({ ...confirmed, header: { fix_held: "yes", fix_checked_at: "2026-02-20T00:00:00.000Z" } }, at(40))).toBe(true);
    expect(fixFollowUpDue({ ...confirmed, outcome: "partial" }, at(40))).toBe(false);
    expect(fixFollowUpDue({ ...confirmed, status: "active" }, at(40))).toBe(false);
  });
});

describe("workflow field values", () => {
  const defs = [
    { key: "lot_id", label: "Lot", required: true },
    { key: "seen", label: "Seen on", required: false, type: "date" as const },
  ];
  it.each([
    [undefined, [], { ok: true, fields: undefined }],
    ['{"any":"thing","n":2,"x":null}', [], { ok: true, fields: { any: "thing", n: 2 } }],
    [undefined, defs, { ok: false, error: "label requires fields_json with: lot_id" }],
    ["{", defs, { ok: false, error: "label: fields_json is not valid JSON" }],
    ["[1]", defs, { ok: false, error: "label: fields_json must be a JSON object" }],
    ['{"lot_id":"L1","seen":"yesterday"}', defs, { ok: false, error: "label: wrong type: seen (date)" }],
    ['{"lot_id":"L1","seen":"2026-05-02","extra":""}', defs, { ok: false, error: "label: unknown keys: extra (allowed: lot_id, seen)" }],
    ['{"lot_id":" L1 ","seen":""}', defs, { ok: true, fields: { lot_id: "L1" } }],
  ])("%j against %j", (sent, fields, answer) => {
    expect(checkWorkflowFields(sent, fields, "label")).toEqual(answer);
  });
});
