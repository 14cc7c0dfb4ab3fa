// What is made from a case: the service report (the user's deliverable, so
// its whole text is checked), the prompt's case block (its sections and their
// order), and the critique's material.
import { describe, expect, it } from "vitest";

import { INVESTIGATION_PROTOCOL_LINES } from "../../instructions";
import { emptyProfile, type WorkflowProfile } from "../../../workflow/profile";
import { caseOf } from "../testing/caseFixture";
import { caseBlockText, CONCLUDED_NOTE } from "./caseBlock";
import { CUT_OFF_TEXT, EMPTY_ANSWER_TEXT, type ModelProvider, type ModelRequest, type ModelStreamEvent } from "../../../model";
import { caseForReview, CRITIQUE_INSTRUCTION, runCritique } from "./critique";
import { serviceReport } from "./serviceReport";

const FIELD_SERVICE: WorkflowProfile = {
  ...emptyProfile(),
  labels: { findings: "Observations", diagnostic_steps: "Action items", conclusion: "Root cause", service_report: "Service Report" },
  finding_fields: [
    { key: "lot_id", label: "Lot number", required: true },
    { key: "qty", label: "Wafers", required: false, type: "number" },
  ],
  step_fields: [{ key: "owner", label: "Owner", required: false }],
  sections: [
    { key: "containment_actions", name: "Containment actions", purpose: "What was done to protect production", fields: [{ key: "done_by", label: "Done by", required: false }] },
    { key: "spares", name: "Spare parts", purpose: "", fields: [] },
  ],
  report: {
    sections: [
      { key: "s1", title: "Symptom", source: "intake" },
      { key: "s2", title: "Observations", source: "findings" },
      { key: "s3", title: "Containment actions", source: "section:containment_actions" },
      { key: "s4", title: "Hypotheses", source: "hypotheses" },
      { key: "s5", title: "Action items", source: "steps" },
      { key: "s6", title: "Actions performed", source: "steps_done" },
      { key: "s7", title: "Root cause", source: "conclusion" },
      { key: "s8", title: "Parts replaced", source: "free" },
      { key: "s9", title: "Spares", source: "section:spares" },
      { key: "s10", title: "Sign-off", source: "static", body: "Engineer: ________   Date: ________" },
    ],
  },
};

const WORKED = caseOf({
  status: "concluded",
  outcome: "confirmed",
  conclusion: "The stage heater's setpoint drifted after the service; restoring it ended the drift.",
  header: { equipment_key: "kx-10", serial: "KX10-0007", symptom_signature: "overlay drifts 4 nm per hour" },
  findings: [
    { text: "Stage temperature 0.4 C above spec during the affected lots", citation: "stage log", fields: { lot_id: "L7", qty: 25 }, links: [{ hypothesis: "H1", relation: "supports", strength: "strong" }] },
    { text: "Lens temperature within spec", citation: "", links: [{ hypothesis: "H2", relation: "refutes", strength: "moderate" }, { hypothesis: "H1", relation: "neutral", strength: "weak" }] },
  ],
  hypotheses: [
    { id: "H1", claim: "Thermal drift of the stage", confidence: 0.8, causal_chain: "heater setpoint -> stage temperature -> overlay", mechanism_class: "parameter", assumptions: ["the log is calibrated"], test: "compare the log with the drift" },
    { id: "H2", claim: "Lens heating", confidence: 0.15, mechanism_class: "environmental" },
  ],
  steps: [
    { step: "Compare the stage temperature log against the overlay timestamps", checks_hypothesis: "H1", done: true, fields: { owner: "Ana" } },
    { step: "Measure the lens temperature", effort: "1 h" },
  ],
  customSections: { containment_actions: [{ text: "Lots on tool 3 held", fields: { done_by: "Ben" } }] },
  mechanismMap: { mechanisms: [{ mechanism_class: "parameter", description: "Heater setpoint", knowledge_needs: [] }], stale_reason: "new symptom: tool 4" },
});

describe("the service report", () => {
  it("follows the workflow's template, each heading filled from its part of the case", () => {
    expect(serviceReport(WORKED, FIELD_SERVICE)).toBe(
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
        "- Stage temperature 0.4 C above spec during the affected lots [stage log] (lot_id: L7, qty: 25)",
        "- Lens temperature within spec",
        "",
        "## Containment actions",
        "",
        "- Lots on tool 3 held (done_by: Ben)",
        "",
        "## Hypotheses",
        "",
        "1. Thermal drift of the stage (80%)",
        "   Chain: heater setpoint -> stage temperature -> overlay",
        "2. Lens heating (15%)",
        "",
        "## Action items",
        "",
        "1. [x] Compare the stage temperature log against the overlay timestamps",
        "2. [ ] Measure the lens temperature",
        "",
        "## Actions performed",
        "",
        "- Compare the stage temperature log against the overlay timestamps (checked: H1)",
        "",
        "## Root cause",
        "",
        "The stage heater's setpoint drifted after the service; restoring it ended the drift.",
        "",
        "## Parts replaced",
        "",
        "_Drafted by Zelt when the report is saved._",
        "",
        "## Spares",
        "",
        "_Nothing recorded here yet._",
        "",
        "## Sign-off",
        "",
        "Engineer: ________   Date: ________",
        "",
      ].join("\n"),
    );
  });

  it("says what is not there yet, and without a template lays out the case's own parts", () => {
    const template = { ...emptyProfile(), report: { sections: FIELD_SERVICE.report!.sections.slice(1, 7) } };
    expect(serviceReport(caseOf(), template)).toBe(
      [
        "# Service report: Overlay drift on tool 3",
        "",
        "## Observations",
        "",
        "_No findings recorded._",
        "",
        "## Containment actions",
        "",
        "_Nothing recorded here yet._",
        "",
        "## Hypotheses",
        "",
        "_No hypotheses yet._",
        "",
        "## Action items",
        "",
        "_No diagnostic steps yet._",
        "",
        "## Actions performed",
        "",
        "_No steps performed yet._",
        "",
        "## Root cause",
        "",
        "_Not concluded yet._",
        "",
      ].join("\n"),
    );
    expect(serviceReport(caseOf(), emptyProfile()).match(/^## .*$/gm)).toEqual([
      "## Symptom and equipment",
      "## Findings",
      "## Hypotheses",
      "## Diagnostic steps",
      "## Conclusion",
    ]);
  });
});

/** The first line of each part of the block that starts with one of these, in the order found. */
function partsOf(block: string, starts: readonly string[]): string[] {
  return block.split("\n").flatMap((line) => starts.filter((s) => line.startsWith(s)));
}

const PARTS = [
  "## ACTIVE INVESTIGATION",
  "Title: ",
  "Status: ",
  "Case header: ",
  "This case is CONCLUDED.",
  "Observations so far:",
  "Findings so far:",
  "Current hypotheses (ranked):",
  "Evidence grid (finding: hypothesis, relation, strength):",
  "Action items:",
  "Containment actions so far:",
  "Sub-investigations:",
  "Root cause draft:",
  "## INVESTIGATION PROTOCOL",
  "Vocabulary at this company:",
  "Every record_finding must include fields_json with:",
  "Every item in set_diagnostic_steps may carry",
  "This workflow keeps these additional sections",
  "The Service Report saved with save_deliverable",
];

describe("the case block", () => {
  it("an active case under the default profile: the case, then the protocol, and no workflow texts", () => {
    const block = caseBlockText({ case: caseOf(), subCases: [], profile: emptyProfile() }, INVESTIGATION_PROTOCOL_LINES);
    expect(partsOf(block, PARTS)).toEqual(["## ACTIVE INVESTIGATION", "Title: ", "Status: ", "Case header: ", "## INVESTIGATION PROTOCOL"]);
    expect(block).toContain("\nCase header: nothing recorded yet (set_case_header).\n\n## INVESTIGATION PROTOCOL\n");
    expect(block.endsWith(INVESTIGATION_PROTOCOL_LINES.join("\n"))).toBe(true);
  });

  it("a concluded case with everything: its parts in order, then each of the profile's texts", () => {
    const sub = caseOf({ id: "sub", title: "Heater controller check", status: "concluded", outcome: "refuted" });
    const block = caseBlockText({ case: WORKED, subCases: [sub], profile: FIELD_SERVICE }, INVESTIGATION_PROTOCOL_LINES);
    expect(partsOf(block, PARTS)).toEqual(PARTS.filter((p) => p !== "Findings so far:"));
    const lines = block.split("\n");
    expect(lines).toContain(CONCLUDED_NOTE);
    expect(lines).toContain("Status: concluded (confirmed)");
    expect(lines).toContain("Case header: machine kx-10; serial KX10-0007; symptom signature overlay drifts 4 nm per hour");
    expect(lines).toContain("F1. Stage temperature 0.4 C above spec during the affected lots [stage log] {lot_id: L7, qty: 25}");
    expect(lines).toContain("1. H1 (80%) Thermal drift of the stage | chain: heater setpoint -> stage temperature -> overlay");
    expect(lines).toContain("F2: H2 (refutes, moderate); H1 (neutral, weak)");
    expect(lines).toContain("1. [x] Compare the stage temperature log against the overlay timestamps {owner: Ana}");
    expect(lines).toContain("- Heater controller check (concluded, refuted)");
    expect(lines).toContain(
      'Vocabulary at this company: findings are called "Observations"; diagnostic steps are called "Action items"; the conclusion are called "Root cause"; the service report are called "Service Report". Use these words with the user; tool names are unchanged.',
    );
    expect(lines).toContain(
      "Every record_finding must include fields_json with: lot_id (Lot number); qty (Wafers, optional, number). Ask the user for a required value you do not have rather than inventing it.",
    );
    expect(lines).toContain('1. "Containment actions" (key: containment_actions): What was done to protect production Fields: done_by (Done by, optional).');
    expect(lines).toContain('2. "Spare parts" (key: spares): no purpose given');
    expect(lines).toContain('10. "Sign-off" from copy the fixed text given here verbatim. Text: "Engineer: ________   Date: ________"');
    expect(lines).toContain('3. "Containment actions" from the entries of the "Containment actions" section');
  });

  it("each profile text comes alone when only its part of the profile is set", () => {
    const cases: [Partial<WorkflowProfile>, string][] = [
      [{ labels: { hypotheses: "candidates" } }, "Vocabulary at this company:"],
      [{ finding_fields: FIELD_SERVICE.finding_fields }, "Every record_finding must include fields_json with:"],
      [{ step_fields: FIELD_SERVICE.step_fields }, "Every item in set_diagnostic_steps may carry"],
      [{ sections: FIELD_SERVICE.sections }, "This workflow keeps these additional sections"],
      [{ report: { sections: [{ key: "a", title: "Symptom", source: "intake" }] } }, "The service report saved with save_deliverable"],
    ];
    const textStarts = PARTS.slice(-5).map((p) => (p.startsWith("The Service Report") ? "The service report saved with save_deliverable" : p));
    for (const [profile, expected] of cases) {
      const block = caseBlockText({ case: caseOf(), subCases: [], profile: { ...emptyProfile(), ...profile } }, INVESTIGATION_PROTOCOL_LINES);
      expect(partsOf(block, textStarts)).toEqual([expected]);
    }
  });
});

describe("the critique's material", () => {
  it("is the case without the protocol, with the assumptions and tests, and the mechanisms considered", () => {
    const material = caseForReview({ case: WORKED, subCases: [], profile: FIELD_SERVICE });
    expect(material.kind).toBe("Case");
    expect(material.text).not.toMatch(/ACTIVE INVESTIGATION|INVESTIGATION PROTOCOL|This case is CONCLUDED/);
    expect(material.text.split("\n").slice(0, 2)).toEqual(["Title: Overlay drift on tool 3", "Status: concluded (confirmed)"]);
    expect(material.text).toContain(
      [
        "What the hypotheses state they assume, and how they are tested:",
        "- hypothesis 1, assumed: the log is calibrated, its test: compare the log with the drift",
        "Mechanisms considered (the map went stale: new symptom: tool 4):",
        "- parameter: Heater setpoint",
      ].join("\n"),
    );
  });
});

describe("the critique's call", () => {
  it("names the critique purpose, asks for 8,000 answer tokens, and fails on a cut-off or empty answer", async () => {
    const requests: ModelRequest[] = [];
    const answering = (events: ModelStreamEvent[]): ModelProvider => ({
      kind: "own_server",
      capabilities: async () => ({ tools: true, vision: false, pdf: false, window: 0, structured: "tool" }),
      stream: async (request, onEvent) => {
        requests.push(request);
        events.forEach(onEvent);
      },
      complete: async () => {
        throw new Error("not used");
      },
    });
    const end = (stop_reason: string): ModelStreamEvent => ({ type: "end", stop_reason, input_tokens: 1, output_tokens: 1, cache_read_input_tokens: 0, cache_creation_input_tokens: 0 });
    const material = { kind: "Draft" as const, title: "Report", text: "Body" };

    expect(await runCritique(answering([{ type: "text_delta", text: "Three points." }, end("end_turn")]), material)).toBe("Three points.");
    expect(requests[0]).toMatchObject({
      purpose: "critique",
      class: "standard",
      effort: "high",
      maxTokens: 8000,
      system: CRITIQUE_INSTRUCTION,
      messages: [{ role: "user", content: "Draft: Report\n\nBody" }],
    });
    await expect(runCritique(answering([{ type: "text_delta", text: "Three" }, end("max_tokens")]), material)).rejects.toThrow(CUT_OFF_TEXT);
    await expect(runCritique(answering([{ type: "text_delta", text: "  " }, end("end_turn")]), material)).rejects.toThrow(EMPTY_ANSWER_TEXT);
  });
});
