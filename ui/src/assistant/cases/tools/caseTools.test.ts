// @vitest-environment jsdom
// The case tools as the assistant calls them, through the registry, on the
// natively prepared database: their refusals, what they store, and the mends
// (a title of punctuation only, names that would lead out of the workspace).
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { fakeOwnModel } from "../../../model/testing/fakeOwnModel";
import { resetModelRequestsForTests } from "../../../model";
import { insertRow, ME, signOut } from "../../../test/fixtures";
import { findToolDefinition } from "../../tools/declarations/toolDefinitions";
import type { ToolContext } from "../../tools/types";
import { forgetCaseActivations, markCaseActivated } from "../binding/gateCase";
import { setTroubleshootingHooks } from "../binding/troubleshootingHooks";
import { CRITIQUE_INSTRUCTION, NOTHING_TO_CRITIQUE } from "../prompt/critique";
import { member, openCaseBench, registerMachine, useProfile, type CaseBench } from "../testing/caseBench";
import { CASE_TOOL_NAMES } from "./registerCaseTools";
import { NO_ACTIVE_CASE } from "./caseTool";
import { LINKS_BEFORE_HYPOTHESES } from "./recordFinding";
import { SAFETY_NOTICE } from "./saveDeliverable";

let bench: CaseBench;
let db: Database;

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 5, 1, 9), toFake: ["Date"] });
  bench = openCaseBench();
  db = bench.db;
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.useRealTimers();
});

/** A case row written straight into the database. */
function caseRow(row: Record<string, unknown> & { id: string }): string {
  insertRow(db, "investigations", { org_id: ME, title: row.id, created_by: ME, ...row });
  return row.id;
}

const open = (title: string) => bench.ok("open_investigation", { title });
const three = (claims: [string, number][]) =>
  JSON.stringify(claims.map(([claim, confidence], i) => ({ claim, confidence, mechanism_class: ["parameter", "environmental", "material_process", "layout_geometry"][i % 4] })));

describe("open_investigation", () => {
  it("binds the conversation to a new case, makes it active and opens its tab", async () => {
    const opened = await open("Stage drift after weekend idle");
    expect(opened).toMatchObject({ bound: true, title: "Stage drift after weekend idle" });
    expect(opened.note).toBe(
      "Case opened and bound to this conversation. Record findings and hypotheses as you go. Map the mechanism space first (map_mechanisms) before broad retrieval.",
    );
    expect(bench.ctx.investigationId).toBe(opened.id);
    expect(useInvestigationStore.getState()).toMatchObject({ activeInvestigationId: opened.id, activationSource: "chat" });
    expect(useTabStore.getState().tabs).toEqual([
      expect.objectContaining({ id: `investigation-${opened.id}`, type: "investigation", title: "Stage drift after weekend idle" }),
    ]);
  });

  it("reuses an active case whose title says the same, and reopens a concluded one by its exact title", async () => {
    caseRow({ id: "active-1", title: "Stage drift after weekend idle", mechanism_map: { mechanisms: [{ mechanism_class: "parameter", description: "d", knowledge_needs: [] }] } });
    caseRow({ id: "done-1", title: "Vacuum leak at load lock", status: "concluded", outcome: "confirmed", concluded_at: "2026-05-01T00:00:00.000Z", header: { fix_held: "yes", serial: "S1" } });

    const close = await open("stage drift");
    expect(close).toMatchObject({ id: "active-1", reused: true, reopened: false });
    expect(close.note).toBe("An ACTIVE case with this title already exists; bound to it instead of creating a duplicate. Continue recording there.");

    const again = await open("Vacuum leak at load lock");
    expect(again).toMatchObject({ id: "done-1", reused: true, reopened: true });
    expect(String(again.note)).toMatch(/^A previously CONCLUDED case with this title was REOPENED and bound;.* Map the mechanism space first/);
    const row = db.prepare("SELECT status, outcome, concluded_at, header FROM investigations WHERE id = 'done-1'").get() as any;
    expect(row).toMatchObject({ status: "active", outcome: null, concluded_at: null });
    expect(JSON.parse(row.header)).toEqual({ serial: "S1" });
  });

  it("refuses a title of punctuation only, and never binds a case whose title has no letters", async () => {
    caseRow({ id: "odd", title: "???" });
    expect(await bench.refusal("open_investigation", { title: "!!! ---" })).toBe("title is required");
    const opened = await open("Drift");
    expect(opened.id).not.toBe("odd");
    expect(opened.reused).toBeUndefined();
  });

  it("says so when the conversation searched before opening, and carries the cleared frame's note", async () => {
    setTroubleshootingHooks({ takePreCaseRetrievalMark: () => Date.now() - 60_000, clearFrameForTroubleshooting: () => "frame cleared" });
    const opened = await open("Chuck temperature overshoot");
    expect(opened.note).toMatch(/You retrieved BEFORE mapping mechanisms: call map_mechanisms now/);
    expect(opened.mode_note).toBe("frame cleared");
    setTroubleshootingHooks({ takePreCaseRetrievalMark: () => Date.now() - 6 * 60_000 });
    expect((await open("Another problem entirely here")).note).toMatch(/Map the mechanism space first/);
  });
});

describe("without a bound case", () => {
  it("every tool but four answers that no case is active", async () => {
    const refused: string[] = [];
    const values: Record<string, string> = { title: "x", mechanisms_json: "[]", text: "t", citation: "c", section: "s", hypotheses_json: "[]", steps_json: "[]", conclusion: "c", lesson: "l", filename: "r.md", content: "c" };
    for (const name of CASE_TOOL_NAMES) {
      const declared = findToolDefinition(name)!.parameters.filter((p) => p.required).map((p) => p.name);
      const result = await bench.call(name, Object.fromEntries(declared.map((p) => [p, values[p]])), { userId: ME, orgId: ME });
      forgetCaseActivations();
      if (!result.success && result.error === NO_ACTIVE_CASE) refused.push(name);
    }
    expect(refused.sort()).toEqual(
      CASE_TOOL_NAMES.filter((n) => !["open_investigation", "suggest_lesson", "save_deliverable", "critique"].includes(n)).sort(),
    );
  });

  it("a case a tool activated stays the gated case for three minutes", async () => {
    caseRow({ id: "c1" });
    useInvestigationStore.getState().setActiveInvestigation("c1", "chat");
    const ctx: ToolContext = { userId: ME, orgId: ME };
    expect(await bench.refusal("record_finding", { text: "t", citation: "c" }, ctx)).toBe(NO_ACTIVE_CASE);
    markCaseActivated("c1");
    vi.setSystemTime(Date.now() + 179_000);
    expect((await bench.ok("record_finding", { text: "t", citation: "c" }, ctx)).finding).toBe("F1");
    vi.setSystemTime(Date.now() + 2_000);
    expect(await bench.refusal("record_finding", { text: "t", citation: "c" }, ctx)).toBe(NO_ACTIVE_CASE);
  });
});

describe("propose_hypotheses", () => {
  beforeEach(async () => {
    await open("Overlay drift on tool 3");
  });

  it("refuses four hypotheses of one class, naming the missing classes, unless a justification says why", async () => {
    const oneClass = JSON.stringify([0.4, 0.3, 0.2, 0.1].map((confidence, i) => ({ claim: `Setting ${i}`, confidence, mechanism_class: "parameter" })));
    expect(await bench.refusal("propose_hypotheses", { hypotheses_json: oneClass })).toBe(
      "Hypothesis set too narrow: top 4 span 1 mechanism class (parameter), need 3. Add mechanistically DISTINCT candidates from: layout_geometry, temporal_scheduling, sacrificial_element, material_process, environmental. Every hypothesis needs mechanism_class; resubmit with single_class_justification only if the problem provably lives in one class.",
    );
    const untagged = JSON.stringify([{ claim: "A" }, { claim: "B" }]);
    expect(await bench.refusal("propose_hypotheses", { hypotheses_json: untagged })).toMatch(/^Hypothesis set too narrow: top 2 span 0 mechanism classes \(none tagged\), need 2\./);
    const saved = await bench.ok("propose_hypotheses", { hypotheses_json: oneClass, single_class_justification: "Only the recipe changed." });
    expect(saved.ids).toEqual(["H1: Setting 0", "H2: Setting 1", "H3: Setting 2", "H4: Setting 3"]);
  });

  it.each([
    ["80%", 0.8],
    [80, 0.8],
    [0.8, 0.8],
    [1, 1],
    ["0.25", 0.25],
    [undefined, 0.5],
  ])("reads the confidence %j as %j", async (confidence, stored) => {
    const sent = [{ claim: "Stage heater drifts", confidence, mechanism_class: "parameter" }];
    await bench.ok("propose_hypotheses", { hypotheses_json: JSON.stringify(sent) });
    expect(member(db, bench.ctx.investigationId!, "reasoning_chain")[0].confidence).toBe(stored);
  });

  it.each([["x"], [150], [-0.2], [1.5]])("refuses the confidence %j with its text", async (confidence) => {
    const sent = [{ claim: "A claim that is rather long and goes on past sixty characters for sure", confidence, mechanism_class: "parameter" }];
    expect(await bench.refusal("propose_hypotheses", { hypotheses_json: JSON.stringify(sent) })).toBe(
      `"A claim that is rather long and goes on past sixty character": confidence must be a number from 0 to 1 (got ${JSON.stringify(confidence)}).`,
    );
  });

  it("keeps the ids of claims proposed again, and gives a new claim the number above every id used, in links and history too", async () => {
    const first = await bench.ok("propose_hypotheses", { hypotheses_json: three([["Heater drifts", 0.5], ["Lens heats", 0.3], ["Resist ages", 0.2]]) });
    expect(first.ids).toEqual(["H1: Heater drifts", "H2: Lens heats", "H3: Resist ages"]);

    // Re-ranked, one claim left out, one reworded only in case and punctuation.
    const again = await bench.ok("propose_hypotheses", { hypotheses_json: three([["Resist ages", 0.6], ["heater  drifts!", 0.3], ["Stage bent", 0.1]]) });
    expect(again.ids).toEqual(["H3: Resist ages", "H1: heater drifts!", "H4: Stage bent"]);

    // H2 lives on only in the history; a finding links to H9, known from nowhere else.
    const id = bench.ctx.investigationId!;
    db.prepare("UPDATE investigations SET evidence = ? WHERE id = ?").run(
      JSON.stringify([{ text: "old", citation: "c", links: [{ hypothesis: "H9", relation: "supports", strength: "weak" }] }]),
      id,
    );
    const third = await bench.ok("propose_hypotheses", { hypotheses_json: three([["Lens heats", 0.5], ["Vacuum leaks", 0.4], ["Resist ages", 0.1]]) });
    expect(third.ids).toEqual(["H2: Lens heats", "H10: Vacuum leaks", "H3: Resist ages"]);
    const [lens] = member(db, id, "reasoning_chain");
    const firstLens = member(db, id, "hypothesis_class_history")[0].ranking[1];
    expect(lens.uid).toBe(firstLens.uid);
  });

  it("links findings given as F3 or 3, and refuses a finding outside F1..Fn", async () => {
    for (const text of ["one", "two", "three"]) await bench.ok("record_finding", { text, citation: "manual p.4" });
    const sent = (evidence: unknown[]) =>
      JSON.stringify([
        { claim: "Heater drifts", confidence: 0.6, mechanism_class: "parameter", evidence },
        { claim: "Lens heats", confidence: 0.3, mechanism_class: "environmental" },
        { claim: "Resist ages", confidence: 0.1, mechanism_class: "material_process" },
      ]);
    expect(await bench.refusal("propose_hypotheses", { hypotheses_json: sent([{ finding: "F4", relation: "supports" }]) })).toBe(
      "H1: there is no finding F4; this case has F1 to F3.",
    );
    expect(await bench.refusal("propose_hypotheses", { hypotheses_json: sent([{ finding: 2, relation: "maybe" }]) })).toBe(
      "H1, F2: relation must be one of: supports, refutes, neutral",
    );
    const saved = await bench.ok("propose_hypotheses", { hypotheses_json: sent([{ finding: "F3", relation: "supports", strength: "strong" }, { finding: 1, relation: "refutes" }]) });
    expect(saved.links_recorded).toBe(2);
    const findings = member(db, bench.ctx.investigationId!, "evidence");
    const uid = member(db, bench.ctx.investigationId!, "reasoning_chain")[0].uid;
    expect(findings[2].links).toEqual([{ hypothesis: "H1", relation: "supports", strength: "strong", hypothesis_uid: uid }]);
    expect(findings[0].links).toEqual([{ hypothesis: "H1", relation: "refutes", strength: "moderate", hypothesis_uid: uid }]);
    expect(findings[1].links).toBeUndefined();

    const dropped = await bench.ok("propose_hypotheses", { hypotheses_json: three([["Lens heats", 0.5], ["Resist ages", 0.3], ["Stage bent", 0.2]]) });
    expect(dropped.dropped_with_links).toEqual(["H1 (Heater drifts): its links stay on the findings but leave the grid; pass its id again to keep it"]);
  });

  it("is refused on a concluded case", async () => {
    await bench.ok("update_conclusion", { conclusion: "Done", outcome: "inconclusive" });
    expect(await bench.refusal("propose_hypotheses", { hypotheses_json: three([["A", 0.5]]) })).toBe(
      "This case is concluded. To work on it again, reopen it: open_investigation with its exact title.",
    );
  });
});

describe("record_finding", () => {
  beforeEach(async () => {
    await open("Overlay drift on tool 3");
  });

  it("records links sent before any hypothesis without them, with the links note", async () => {
    const recorded = await bench.ok("record_finding", { text: "Stage 0.4 C warm", citation: "log", links_json: '[{"hypothesis":"H1","relation":"supports"}]' });
    expect(recorded).toMatchObject({ recorded: true, finding: "F1", findings_total: 1, links_note: LINKS_BEFORE_HYPOTHESES });
    expect(member(db, bench.ctx.investigationId!, "evidence")[0].links).toBeUndefined();
  });

  it("checks links against the case's hypotheses", async () => {
    await bench.ok("propose_hypotheses", { hypotheses_json: three([["Heater drifts", 0.6], ["Lens heats", 0.3], ["Resist ages", 0.1]]) });
    expect(await bench.refusal("record_finding", { text: "t", citation: "c", links_json: '[{"hypothesis":"h7","relation":"supports"}]' })).toBe(
      "No hypothesis H7 on this case. Its hypotheses: H1, H2, H3.",
    );
    expect(await bench.refusal("record_finding", { text: "t", citation: "c", links_json: "{" })).toMatch(/^links_json is not valid JSON; send a JSON array of \{"hypothesis"/);
    const recorded = await bench.ok("record_finding", {
      text: "t",
      citation: "c",
      links_json: '[{"hypothesis":"h1","relation":"supports","strength":"weak"},{"hypothesis":"H1","relation":"refutes"}]',
    });
    expect(recorded.finding).toBe("F1");
    expect(member(db, bench.ctx.investigationId!, "evidence")[0].links).toEqual([expect.objectContaining({ hypothesis: "H1", relation: "refutes", strength: "moderate" })]);
  });

  it("marks the mechanism map stale for a new symptom", async () => {
    await bench.ok("map_mechanisms", { mechanisms_json: '[{"mechanism_class":"parameter","description":"Heater setpoint","knowledge_needs":["heater spec"]}]' });
    const recorded = await bench.ok("record_finding", { text: "Overlay also drifts on tool 4", citation: "user reported", kind: "new_symptom" });
    expect(recorded.note).toBe(
      "New symptom recorded: the mechanism map is stale. Re-map (map_mechanisms) against the enlarged symptom set before further broad retrieval.",
    );
    expect(member(db, bench.ctx.investigationId!, "mechanism_map").stale_reason).toBe("new symptom: Overlay also drifts on tool 4");
    expect((recorded.case_state as any).mechanism_map.stale_reason).toBe("new symptom: Overlay also drifts on tool 4");
  });

  it("asks for the workflow's required fields", async () => {
    useProfile({ finding_fields: [{ key: "lot_id", label: "Lot number", required: true }, { key: "qty", label: "Wafers", required: false, type: "number" }] });
    expect(await bench.refusal("record_finding", { text: "t", citation: "c" })).toBe("record_finding requires fields_json with: lot_id");
    expect(await bench.refusal("record_finding", { text: "t", citation: "c", fields_json: '{"qty":"many","tool":"T3"}' })).toBe(
      "record_finding: missing required: lot_id; unknown keys: tool (allowed: lot_id, qty); wrong type: qty (number)",
    );
    await bench.ok("record_finding", { text: "t", citation: "c", fields_json: '{"lot_id":"L7","qty":"25"}' });
    expect(member(db, bench.ctx.investigationId!, "evidence")[0].fields).toEqual({ lot_id: "L7", qty: 25 });
  });
});

describe("update_conclusion", () => {
  beforeEach(async () => {
    await open("Overlay drift on tool 3");
    await bench.ok("propose_hypotheses", { hypotheses_json: three([["Heater drifts", 0.6], ["Lens heats", 0.3], ["Resist ages", 0.1]]) });
  });

  it("refuses a cause that is not on the case, listing its ids", async () => {
    expect(await bench.refusal("update_conclusion", { conclusion: "Fixed", outcome: "confirmed", confirmed_hypothesis: "h9" })).toBe(
      'No hypothesis H9 on this case. Its hypotheses: H1, H2, H3; send "none" when the cause was none of them.',
    );
    expect(await bench.refusal("update_conclusion", { conclusion: "Fixed", confirmed_hypothesis: "H1" })).toBe(
      'confirmed_hypothesis goes with outcome "confirmed": send both, or leave confirmed_hypothesis out.',
    );
    expect(await bench.refusal("update_conclusion", { conclusion: "Fixed", outcome: "partial", confirmed_hypothesis: "H1" })).toBe(
      'confirmed_hypothesis names the cause of a confirmed fix; with outcome "partial" leave it out.',
    );
  });

  it("leaves a cause the user named to the user, but lets the conclusion be reworded", async () => {
    const id = bench.ctx.investigationId!;
    const { setInvestigationOutcome } = await import("../records/conclusion");
    await setInvestigationOutcome(id, "confirmed", "H2");
    expect(await bench.refusal("update_conclusion", { conclusion: "x", outcome: "refuted" })).toBe(
      "The user closed this case as a confirmed fix and named its cause on the case page; only they change that there (Reopen, then Resolve). To reword the conclusion, leave outcome out.",
    );
    expect(await bench.refusal("update_conclusion", { conclusion: "x", outcome: "confirmed", confirmed_hypothesis: "H1" })).toBe(
      "The user named H2 as the cause on the case page; only they change it there (Reopen, then Resolve). To reword the conclusion, leave confirmed_hypothesis out.",
    );
    const concludedAt = db.prepare("SELECT concluded_at FROM investigations WHERE id = ?").pluck().get(id);
    vi.setSystemTime(Date.now() + 60_000);
    await bench.ok("update_conclusion", { conclusion: "The lens heats under long exposures.", outcome: "confirmed" });
    const row = db.prepare("SELECT outcome_notes, concluded_at, calibration FROM investigations WHERE id = ?").get(id) as any;
    expect(row.outcome_notes).toBe("The lens heats under long exposures.");
    expect(row.concluded_at).toBe(concludedAt);
    expect(JSON.parse(row.calibration)).toMatchObject({ outcome: "confirmed", confirmed: "H2", confirmed_by: "user" });

    const { setInvestigationOutcome: resolve } = await import("../records/conclusion");
    await resolve(id, "confirmed", "none");
    expect(await bench.refusal("update_conclusion", { conclusion: "x", outcome: "confirmed", confirmed_hypothesis: "H1" })).toMatch(
      /^The user named "none of these" as the cause/,
    );
  });

  it("concludes with a calibration of the rankings the case went through", async () => {
    await bench.ok("propose_hypotheses", { hypotheses_json: three([["Lens heats", 0.7], ["Heater drifts", 0.2], ["Resist ages", 0.1]]) });
    const concluded = await bench.ok("update_conclusion", { conclusion: "  Lens heating.  ", outcome: "confirmed", confirmed_hypothesis: "h2" });
    expect(concluded).toMatchObject({ saved: true, concluded: true });
    const id = bench.ctx.investigationId!;
    const calibration = member(db, id, "calibration");
    expect(calibration).toEqual({
      at: "2026-06-01T09:00:00.000Z",
      outcome: "confirmed",
      confirmed: "H2",
      confirmed_by: "agent",
      hypotheses: [
        { id: "H2", claim: "Lens heats", confidence: 0.7, rank: 1 },
        { id: "H1", claim: "Heater drifts", confidence: 0.2, rank: 2 },
        { id: "H3", claim: "Resist ages", confidence: 0.1, rank: 3 },
      ],
      rankings: [
        { at: "2026-06-01T09:00:00.000Z", hypotheses: [{ id: "H1", confidence: 0.6 }, { id: "H2", confidence: 0.3 }, { id: "H3", confidence: 0.1 }] },
        { at: "2026-06-01T09:00:00.000Z", hypotheses: [{ id: "H2", confidence: 0.7 }, { id: "H1", confidence: 0.2 }, { id: "H3", confidence: 0.1 }] },
      ],
    });
    expect(db.prepare("SELECT status, outcome_notes FROM investigations WHERE id = ?").get(id)).toEqual({ status: "concluded", outcome_notes: "Lens heating." });
  });
});

describe("set_case_header", () => {
  beforeEach(async () => {
    registerMachine(db, "bw-300", "BW-300 Wafer Bonder");
    registerMachine(db, "kx-10", "KX-10 Stepper");
    await open("Bond voids at wafer edge");
  });

  it("stores the registered key of a machine named by a unique part of its name, with the note", async () => {
    const set = await bench.ok("set_case_header", { fields_json: '{"machine":"Wafer Bonder","serial":"  BW300-0042 ","signature":"voids at the edge"}' });
    expect(set).toEqual({
      header: "machine bw-300; serial BW300-0042; symptom signature voids at the edge",
      status_line: "Case header updated",
      note: '"Wafer Bonder" was taken to mean bw-300 (BW-300 Wafer Bonder) similar_cases with this symptom signature finds cases that hit it before.',
    });
    expect(member(db, bench.ctx.investigationId!, "header")).toEqual({ equipment_key: "bw-300", serial: "BW300-0042", symptom_signature: "voids at the edge" });
  });

  it("keeps an unknown machine as written and says which are registered; refuses unknown fields and resolution classes", async () => {
    const set = await bench.ok("set_case_header", { fields_json: '{"equipment_key":"ZZ"}' });
    expect(set.note).toBe('"ZZ" is not a registered machine, so it is kept as written; similar_cases matches machines by key. Registered: bw-300 (BW-300 Wafer Bonder); kx-10 (KX-10 Stepper).');
    expect(await bench.refusal("set_case_header", { fields_json: '{"colour":"red"}' })).toBe(
      'Unknown header field "colour". The fields: equipment_key, serial, generation, software_version, subsystem, customer, symptom_signature, resolution_class.',
    );
    expect(await bench.refusal("set_case_header", { fields_json: '{"resolution":"luck"}' })).toMatch(/^resolution_class must be one of: replaced_part, /);
    expect(await bench.refusal("set_case_header", { fields_json: '{"serial":["a"]}' })).toBe('serial must be text (send "" to clear it).');
    expect(await bench.refusal("set_case_header", { fields_json: "[]" })).toMatch(/^fields_json must be a JSON object with any of: equipment_key/);
  });

  it("records whether a confirmed fix held, on the bound case or on a closed one named by id", async () => {
    expect(await bench.refusal("set_case_header", { fix_held: "yes" })).toBe(
      "fix_held answers whether a confirmed fix held; this case is not closed with a confirmed fix.",
    );
    caseRow({ id: "old", title: "Chuck leak", status: "concluded", outcome: "confirmed", concluded_at: "2026-04-01T09:00:00.000Z" });
    const recorded = await bench.ok("set_case_header", { case_id: "old", fix_held: "partly" });
    expect(recorded).toEqual({ case: "Chuck leak", fix_held: "partly (recorded, with a follow-up finding)", status_line: "Fix follow-up recorded" });
    expect(member(db, "old", "header")).toEqual({ fix_held: "partly", fix_checked_at: "2026-06-01T09:00:00.000Z" });
    expect(member(db, "old", "evidence")).toEqual([expect.objectContaining({ text: "Follow-up 61 days after the fix: it held partly", citation: "user reported", by: ME })]);
    expect(await bench.refusal("set_case_header", { case_id: "old", fix_held: "yes", fields_json: '{"serial":"1"}' })).toBe(
      "case_id is only for fix_held, alone: other header fields are set in the case's own conversation.",
    );
    expect(await bench.refusal("set_case_header", { case_id: "nope", fix_held: "yes" })).toBe("No case nope; search_investigations gives case ids.");
  });
});

describe("save_deliverable", () => {
  it("writes into deliverables/<kebab folder>/ with the safety notice once and the template warning", async () => {
    await open("Bond voids at wafer edge");
    useProfile({ labels: { service_report: "Service Report" }, report: { sections: [{ key: "a", title: "Symptom", source: "intake" }, { key: "b", title: "Root cause", source: "conclusion" }] } });
    const card = await bench.call("save_deliverable", { filename: "void report", folder: "Aux", content: "# Symptom\n\nVoids.\n\n" });
    expect(card.confirmation?.preview).toMatchObject({ title: "Save the report", details: ["at deliverables/case-aux/void_report.md"] });
    expect(bench.bridge.callsOf("ws_write")).toHaveLength(0);

    const saved = (await bench.approve("save_deliverable", { filename: "void report", folder: "Aux", content: "# Symptom\n\nVoids.\n\n" })).data as any;
    expect(saved).toMatchObject({ saved: true, path: "deliverables/case-aux/void_report.md" });
    expect(saved.warning).toBe("Saved, but the Service Report template expects these sections that are missing: Root cause. Add them with edit_workspace_file.");
    expect(bench.files.get(`${ME}/deliverables/case-aux/void_report.md`)).toBe(`# Symptom\n\nVoids.\n\n---\n\n${SAFETY_NOTICE}\n`);
    const write = bench.bridge.callsOf("ws_write")[0]!.args as any;
    expect(write.args.reason).toBe("agent");

    const again = await bench.approve("save_deliverable", { filename: "notes.md", content: `# Symptom\n## root cause \n\n${SAFETY_NOTICE}` });
    expect((again.data as any).path).toBe("deliverables/bond-voids-at-wafer-edge/notes.md");
    expect((again.data as any).warning).toBeUndefined();
    expect(bench.files.get(`${ME}/deliverables/bond-voids-at-wafer-edge/notes.md`)!.split("Safety notice")).toHaveLength(2);
  });

  it.each([
    [{ filename: "../../etc/passwd", content: "x" }],
    [{ filename: "r.md", folder: "../other-space", content: "x" }],
    [{ filename: "a\\b.md", content: "x" }],
  ])("refuses a name leading out of the workspace before any command: %j", async (args) => {
    const before = bench.bridge.calls.length;
    expect(await bench.refusal("save_deliverable", args)).toMatch(/leads out of the space's workspace folder\.$/);
    expect((await bench.approve("save_deliverable", args)).success).toBe(false);
    expect(bench.bridge.calls.slice(before).filter((c) => c.cmd.startsWith("ws_"))).toEqual([]);
  });
});

describe("suggest_lesson", () => {
  it("saves the approved lesson as tribal knowledge linked to its entity", async () => {
    insertRow(db, "kb_nodes", { id: "heater", org_id: ME, node_type: "component", title: "Stage heater", content: "", status: "approved" });
    await open("Overlay drift on tool 3");
    expect(await bench.refusal("suggest_lesson", { lesson: "   " })).toBe("Missing required parameter: lesson");
    expect((await bench.call("suggest_lesson", { lesson: "The stage heater drifts after a weekend idle.", entity: "Stage heater" })).confirmation).toBeTruthy();
    const saved = (await bench.approve("suggest_lesson", { lesson: "The stage heater drifts after a weekend idle.", entity: "Stage heater" })).data as any;
    const id = saved.artifacts[0].id;
    expect(saved).toEqual({ saved: true, verified_by_user: false, artifacts: [{ kind: "kb_node", id, label: "The stage heater drifts after a weekend idle." }] });
    const node = db.prepare("SELECT node_type, confidence, status, source, metadata FROM kb_nodes WHERE id = ?").get(id) as any;
    expect(node).toMatchObject({ node_type: "lesson", confidence: 0.7, status: "approved", source: "manual_entry" });
    expect(JSON.parse(node.metadata)).toEqual({ origin: "investigation_lesson", investigation_id: bench.ctx.investigationId, entity: "Stage heater" });
    expect(db.prepare("SELECT target_node_id, link_type, description FROM kb_links WHERE source_node_id = ?").all(id)).toEqual([
      { target_node_id: "heater", link_type: "related", description: "lesson learned about this entity" },
    ]);
    const unlinked = (await bench.approve("suggest_lesson", { lesson: "Check the gas line.", entity: "Flux capacitor" })).data as any;
    expect(unlinked.note).toBe('entity "Flux capacitor" not found; lesson saved unlinked');
  });
});

describe("critique", () => {
  it("is refused before any card for a case with nothing to read, and without any target", async () => {
    expect(await bench.refusal("critique", {})).toBe("No case is open in this conversation: pass case_id, or path for a draft.");
    await open("Overlay drift on tool 3");
    expect(await bench.refusal("critique", {})).toBe(NOTHING_TO_CRITIQUE);
    expect(await bench.refusal("critique", { path: "notes/plan.pdf" })).toBe('A draft to critique is an HTML, markdown or text file; "notes/plan.pdf" is not.');
    expect(await bench.refusal("critique", { path: "notes/none.md" })).toBe('No workspace file at "notes/none.md".');
    expect(await bench.refusal("critique", { path: "../x.md" })).toMatch(/leads out of the space's workspace folder/);
  });

  it("always shows its card, then asks the model with the critique's instruction, limit and strictness", async () => {
    useSettingsStore.setState({ useOwnModel: true });
    resetModelRequestsForTests();
    const model = fakeOwnModel(bench.bridge, { config: { context_window: 131072 } });
    await open("Overlay drift on tool 3");
    await bench.ok("record_finding", { text: "Stage 0.4 C warm", citation: "log" });
    const ctx: ToolContext = { ...bench.ctx, preApproved: () => true };
    const card = await bench.call("critique", {}, ctx);
    expect(card.confirmation).toMatchObject({
      action: "critique",
      fields: { case_id: bench.ctx.investigationId },
      preview: {
        kind: "text",
        title: "Critique Overlay drift on tool 3",
        body: "A second model call reads the case and returns the strongest alternative explanation, the weakest citation and the unstated assumption.",
        details: ["One extra call, charged like a message"],
        allowLabel: null,
      },
    });
    expect(model.streamCount).toBe(0);

    model.answer({ text: ["Strongest alternative explanation: ..."], finishReason: "stop" });
    const done = await bench.approve("critique", card.confirmation!.fields, { userId: ME, orgId: ME });
    expect(done.data).toMatchObject({ target: "Overlay drift on tool 3", report: "Strongest alternative explanation: ...", status_line: "Critique of Overlay drift on tool 3" });
    const body = model.requests[0]!.body;
    expect(body.max_tokens).toBe(8000);
    expect(body.messages[0]).toEqual({ role: "system", content: CRITIQUE_INSTRUCTION });
    expect(body.messages[1].content).toMatch(/^Case: Overlay drift on tool 3\n\nTitle: Overlay drift on tool 3\nStatus: active\n/);

    model.answer({ text: ["Strongest alternative"], finishReason: "length" });
    expect((await bench.approve("critique", card.confirmation!.fields)).error).toBe("The critique call failed: the answer was cut off at its length limit");
    useSettingsStore.setState({ useOwnModel: false });
  });

  it("reads a workspace draft, an HTML page as its text, a leading slash from the space's folder", async () => {
    useSettingsStore.setState({ useOwnModel: true });
    resetModelRequestsForTests();
    const model = fakeOwnModel(bench.bridge, { config: { context_window: 131072 } });
    bench.files.set(`${ME}/drafts/report.html`, "<html><head><title>Drift report</title><style>h1{}</style></head><body><h1>Cause</h1><p>Heater.</p></body></html>");
    const card = await bench.call("critique", { path: "/drafts/report.html" });
    expect(card.confirmation?.preview).toMatchObject({ title: "Critique /drafts/report.html", body: expect.stringMatching(/^A second model call reads the draft and/) });
    model.answer({ text: ["Weakest citation: none given."] });
    const done = await bench.approve("critique", card.confirmation!.fields);
    expect(done.data).toMatchObject({ target: "/drafts/report.html", status_line: "Critique of /drafts/report.html" });
    expect(model.requests[0]!.body.messages[1].content).toBe("Draft: Drift report\n\nTitle: Drift report\n# Cause\nHeater.");
    useSettingsStore.setState({ useOwnModel: false });
  });
});
