// @vitest-environment jsdom
// One troubleshooting conversation from start to end, tool call by tool call
// as the assistant makes them: a case is opened, its mechanisms mapped,
// findings recorded, hypotheses proposed and re-ranked, steps planned, the
// fix confirmed and the report saved. The case's prompt block and its
// service report are read from the stored case at the end.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { ME, signOut } from "../../../test/fixtures";
import { buildEngineBlock, buildServiceReport } from "../prompt/engineBlock";
import { openCaseBench, registerMachine, useProfile, type CaseBench } from "../testing/caseBench";

let bench: CaseBench;

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 5, 1, 9), toFake: ["Date"] });
  bench = openCaseBench();
  registerMachine(bench.db, "kx-10", "KX-10 Stepper");
  useProfile({
    labels: { findings: "Observations", service_report: "Service Report" },
    sections: [{ key: "containment_actions", name: "Containment actions", purpose: "What protected production meanwhile", fields: [] }],
    report: {
      sections: [
        { key: "a", title: "Symptom", source: "intake" },
        { key: "b", title: "Observations", source: "findings" },
        { key: "c", title: "Containment actions", source: "section:containment_actions" },
        { key: "d", title: "Ranked causes", source: "hypotheses" },
        { key: "e", title: "Checks", source: "steps" },
        { key: "f", title: "Root cause", source: "conclusion" },
      ],
    },
  });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.useRealTimers();
});

describe("a case worked from the first report to its service report", () => {
  it("comes out as one record, one prompt block and one report", async () => {
    const { ok, refusal } = bench;
    const opened = await ok("open_investigation", { title: "Overlay drift on tool 3" });
    const id = opened.id as string;

    // The header first; the space's only machine is filled in.
    const header = await ok("set_case_header", { fields_json: '{"serial":"KX10-0007","symptom_signature":"overlay drifts 4 nm per hour at night"}' });
    expect(header.header).toBe("machine kx-10; serial KX10-0007; symptom signature overlay drifts 4 nm per hour at night");

    expect(await refusal("map_mechanisms", { mechanisms_json: '[{"mechanism_class":"luck","description":"x"}]' })).toBe(
      "Every mechanism needs a description and a mechanism_class from: parameter, layout_geometry, temporal_scheduling, sacrificial_element, material_process, environmental, human_procedural",
    );
    const mapped = await ok("map_mechanisms", {
      mechanisms_json: JSON.stringify([
        { mechanism_class: "parameter", description: "Stage heater setpoint drifts", knowledge_needs: ["heater setpoint spec"] },
        { mechanism_class: "environmental", description: "Fab temperature swings at night" },
      ]),
    });
    expect(mapped.warning).toBe(
      "Only 2 mechanism classes mapped. Unexplored: layout_geometry, temporal_scheduling, sacrificial_element, material_process, human_procedural. Broaden unless the problem provably lives here.",
    );
    expect(mapped.note).toMatch(/^Answer the knowledge needs with TARGETED lookups now/);

    await ok("record_finding", { text: "Stage temperature 0.4 C above spec during the affected lots", citation: "stage log" });
    await ok("record_finding", { text: "Fab temperature stable within 0.1 C overnight", citation: "facility log" });
    await ok("record_section_entry", { section: "containment_actions", text: "Lots on tool 3 held for rework" });
    expect(await refusal("record_section_entry", { section: "parts", text: "x" })).toBe(
      'Unknown section "parts". Sections in this workflow: containment_actions (Containment actions).',
    );

    const proposed = await ok("propose_hypotheses", {
      hypotheses_json: JSON.stringify([
        { claim: "Stage heater setpoint drifted", confidence: "60%", causal_chain: "setpoint -> stage temperature -> overlay", mechanism_class: "parameter", assumptions: ["the log is calibrated"], test: "read the setpoint", evidence: [{ finding: "F1", relation: "supports", strength: "strong" }] },
        { claim: "Fab temperature swings", confidence: 0.3, mechanism_class: "environmental", evidence: [{ finding: 2, relation: "refutes" }] },
        { claim: "Reticle heating", confidence: 10, mechanism_class: "material_process" },
      ]),
    });
    expect(proposed).toMatchObject({ saved: 3, ids: ["H1: Stage heater setpoint drifted", "H2: Fab temperature swings", "H3: Reticle heating"], links_recorded: 2 });
    expect(proposed.note).toBe("1 assumption flagged as inferred-not-documented; they render on the case rail and feed teaching questions.");

    await ok("record_finding", {
      text: "Heater setpoint reads 23.4 C, spec 23.0 C",
      citation: "service screen",
      links_json: '[{"hypothesis":"H1","relation":"supports","strength":"strong"}]',
    });
    const reranked = await ok("propose_hypotheses", {
      hypotheses_json: JSON.stringify([
        { id: "H1", claim: "Stage heater setpoint drifted", confidence: 0.9, causal_chain: "setpoint -> stage temperature -> overlay", mechanism_class: "parameter", test: "restore the setpoint" },
        { claim: "Reticle heating", confidence: 0.05, mechanism_class: "material_process" },
        { claim: "Stage encoder contamination", confidence: 0.05, mechanism_class: "sacrificial_element" },
      ]),
    });
    expect(reranked.ids).toEqual(["H1: Stage heater setpoint drifted", "H3: Reticle heating", "H4: Stage encoder contamination"]);
    expect(reranked.dropped_with_links).toEqual([
      "H2 (Fab temperature swings): its links stay on the findings but leave the grid; pass its id again to keep it",
    ]);

    const steps = await ok("set_diagnostic_steps", {
      steps_json: JSON.stringify([
        { step: "Restore the heater setpoint to 23.0 C", checks_hypothesis: "h1", effort: "10 min" },
        { checks_hypothesis: "H3" },
        { step: "Run an overlay check lot", checks_hypothesis: "H1", effort: "1 h" },
      ]),
    });
    expect(steps).toMatchObject({ saved: 2, dropped: 1, note: 'dropped items lacked a "step" string' });
    bench.db.prepare("UPDATE investigations SET suggested_steps = json_set(suggested_steps, '$[0].done', json('true')) WHERE id = ?").run(id);

    expect(await refusal("update_conclusion", { conclusion: "x", outcome: "confirmed", confirmed_hypothesis: "H7" })).toBe(
      'No hypothesis H7 on this case. Its hypotheses: H1, H3, H4; send "none" when the cause was none of them.',
    );
    await ok("set_case_header", { fields_json: '{"resolution":"adjusted_setting"}' });
    const concluded = await ok("update_conclusion", {
      conclusion: "The stage heater setpoint had drifted to 23.4 C; restoring 23.0 C ended the drift (F3).",
      outcome: "confirmed",
      confirmed_hypothesis: "H1",
    });
    expect(concluded).toMatchObject({ saved: true, concluded: true, case_state: { status: "concluded", findings_total: 3, steps_done: 1, steps_total: 2 } });
    expect(await refusal("map_mechanisms", { mechanisms_json: "[]" })).toBe(
      "This case is concluded; its mechanism map is frozen for scoring. Open a new case for new work.",
    );

    const block = await buildEngineBlock(id);
    expect(block.split("\n## INVESTIGATION PROTOCOL\n")[0]).toBe(
      [
        "## ACTIVE INVESTIGATION",
        "Title: Overlay drift on tool 3",
        "Status: concluded (confirmed)",
        "Case header: machine kx-10; serial KX10-0007; symptom signature overlay drifts 4 nm per hour at night; resolution adjusted_setting",
        "This case is CONCLUDED. To do more work on it, call open_investigation with this exact title to REOPEN it (its prior conclusion is kept as history). Open a NEW case only for a genuinely different problem. set_case_header works on it without reopening; whether a confirmed fix held is recorded with set_case_header fix_held, never by reopening.",
        "Observations so far:",
        "F1. Stage temperature 0.4 C above spec during the affected lots [stage log]",
        "F2. Fab temperature stable within 0.1 C overnight [facility log]",
        "F3. Heater setpoint reads 23.4 C, spec 23.0 C [service screen]",
        "Current hypotheses (ranked):",
        "1. H1 (90%) Stage heater setpoint drifted | chain: setpoint -> stage temperature -> overlay",
        "2. H3 (5%) Reticle heating",
        "3. H4 (5%) Stage encoder contamination",
        "Evidence grid (finding: hypothesis, relation, strength):",
        "F1: H1 (supports, strong)",
        "F3: H1 (supports, strong)",
        "Diagnostic steps:",
        "1. [x] Restore the heater setpoint to 23.0 C",
        "2. [ ] Run an overlay check lot",
        "Containment actions so far:",
        "1. Lots on tool 3 held for rework",
        "Conclusion draft: The stage heater setpoint had drifted to 23.4 C; restoring 23.0 C ended the drift (F3).",
        "",
      ].join("\n"),
    );

    expect(await buildServiceReport(id)).toBe(
      [
        "# Service Report: Overlay drift on tool 3",
        "",
        "## Symptom",
        "",
        "Overlay drift on tool 3",
        "",
        "Status: concluded (confirmed)",
        "",
        "## Observations",
        "",
        "- Stage temperature 0.4 C above spec during the affected lots [stage log]",
        "- Fab temperature stable within 0.1 C overnight [facility log]",
        "- Heater setpoint reads 23.4 C, spec 23.0 C [service screen]",
        "",
        "## Containment actions",
        "",
        "- Lots on tool 3 held for rework",
        "",
        "## Ranked causes",
        "",
        "1. Stage heater setpoint drifted (90%)",
        "   Chain: setpoint -> stage temperature -> overlay",
        "2. Reticle heating (5%)",
        "3. Stage encoder contamination (5%)",
        "",
        "## Checks",
        "",
        "1. [x] Restore the heater setpoint to 23.0 C",
        "2. [ ] Run an overlay check lot",
        "",
        "## Root cause",
        "",
        "The stage heater setpoint had drifted to 23.4 C; restoring 23.0 C ended the drift (F3).",
        "",
      ].join("\n"),
    );

    // The report the assistant drafts goes to the workspace behind a card.
    const report = (await buildServiceReport(id))!;
    expect((await bench.call("save_deliverable", { filename: "overlay-drift-report.md", content: report })).confirmation).toBeTruthy();
    const saved = (await bench.approve("save_deliverable", { filename: "overlay-drift-report.md", content: report })).data as Record<string, unknown>;
    expect(saved).toMatchObject({ saved: true, path: "deliverables/overlay-drift-on-tool-3/overlay-drift-report.md" });
    expect(saved.warning).toBeUndefined();
    expect(bench.files.get(`${ME}/deliverables/overlay-drift-on-tool-3/overlay-drift-report.md`)).toMatch(/\(F3\)\.\n\n---\n\n> Safety notice: /);

    // Weeks later the user says the fix held.
    vi.setSystemTime(Date.UTC(2026, 6, 6, 9));
    const held = await ok("set_case_header", { fix_held: "yes" });
    expect(held.fix_held).toBe("yes (recorded, with a follow-up finding)");
    expect((await buildEngineBlock(id)).split("\n")).toContain("F4. Follow-up 35 days after the fix: it held [user reported]");
  });
});
