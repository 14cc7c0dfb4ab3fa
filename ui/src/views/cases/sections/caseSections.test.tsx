// The case tab's sections on the natively prepared database: their order
// under a workflow (a custom section first, one after the findings, entries of
// a section the workflow dropped), the evidence grid's cells, the hypotheses'
// chains, ticking a step, and deleting in a team space.
import { fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { member } from "../../../assistant/cases/testing/caseBench";
import { ME, TEAM } from "../../../test/fixtures";
import { TEAM_NOTE } from "../../common/ConfirmButton";
import { CaseView } from "../tab/CaseView";
import {
  button,
  caseRow,
  closeCaseViewBench,
  enterTeam,
  openCaseViewBench,
  renderView,
  settle,
  useProfile,
  type CaseViewBench,
} from "../testing/caseViewBench";

let bench: CaseViewBench;
beforeEach(() => {
  bench = openCaseViewBench();
});
afterEach(() => closeCaseViewBench());

async function show(id: string) {
  renderView(<CaseView caseId={id} />);
  await settle();
}

const headings = () => [...document.querySelectorAll(".case-sections .case-section-heading")].map((h) => h.textContent);
const section = (name: string | RegExp) => within(screen.getByRole("region", { name }));

describe("the sections", () => {
  it("follow the workflow's order and names, with the entries of a section it no longer has last", async () => {
    useProfile({
      labels: { findings: "Observations", conclusion: "Root cause" },
      sections: [
        { key: "containment", name: "Containment", purpose: "What was done to protect the customer.", fields: [] },
        { key: "parts", name: "Parts used", purpose: "", fields: [{ key: "pn", label: "Part number", required: false }] },
        { key: "signoff", name: "Sign-off", purpose: "Who approved the fix", fields: [] },
      ],
      section_order: ["containment", "findings", "parts", "evidence_grid", "hypotheses", "diagnostic_steps", "conclusion"],
    });
    caseRow(bench.db, {
      id: "c1",
      evidence: JSON.stringify([{ text: "Stage 0.4 C warm", citation: "temperature log, lot 7", fields: { lot: "7" } }]),
      mechanism_map: JSON.stringify({
        mechanisms: [{ mechanism_class: "environmental", description: "Heat from the idle lamp", knowledge_needs: ["lamp power", "chuck mass"] }],
        stale_reason: "new symptom: drift at start-up",
      }),
      gate_log: JSON.stringify([{ id: "g1", at: "2026-05-31T14:05:00.000Z", kind: "lookup", tool: "search_kb", detail: "the heater's part number", query: "heater" }]),
      custom_sections: JSON.stringify({ parts: [{ text: "O-ring", fields: { pn: "OR-12" } }], old_checks: [{ text: "seal looked at" }] }),
    });
    caseRow(bench.db, { id: "sub", parent_id: "c1", title: "Lamp driver", status: "concluded", outcome: "refuted" });
    await show("c1");
    expect(headings()).toEqual([
      "Containment (0)",
      "Observations (1)",
      "Mechanism space (1)",
      "Outside the mechanism map (1)",
      "Parts used (1)",
      "Evidence grid",
      "Hypotheses (0)",
      "Diagnostic steps (0/0)",
      "Sub-investigations (1)",
      "Root cause",
      "Sign-off (0)",
      "old_checks (no longer in the workflow)",
    ]);
    expect(section("Containment (0)").getByText("What was done to protect the customer. Zelt records entries here as it learns them.")).toBeTruthy();
    expect(section("Sign-off (0)").getByText("Who approved the fix. Zelt records entries here as it learns them.")).toBeTruthy();
    expect(section("Parts used (1)").getByText("Part number: OR-12")).toBeTruthy();
    expect(section("Observations (1)").getByText("lot: 7")).toBeTruthy();
    expect(section("Mechanism space (1)").getByText("Map is stale (new symptom: drift at start-up); Zelt re-maps before further retrieval.")).toBeTruthy();
    expect(section("Mechanism space (1)").getByText("Needs: lamp power · chuck mass")).toBeTruthy();
    const gate = section("Outside the mechanism map (1)");
    expect(gate.getByText("the heater's part number").closest("p")!.textContent).toBe("Lookup: the heater's part number");
    expect(gate.getByText(/^document search for "heater", /)).toBeTruthy();
    await settle();
    expect(section("Sub-investigations (1)").getByText("Lamp driver").closest("button")!.textContent).toBe("Lamp driver(refuted)");
    expect(section("Root cause").getByText(/^The conclusion accretes as the case progresses/)).toBeTruthy();
  });
});

describe("the evidence grid", () => {
  it("shows each linked finding's relation and strength per hypothesis, · where it says nothing, and counts the rest", async () => {
    caseRow(bench.db, {
      id: "c1",
      reasoning_chain: JSON.stringify([
        { id: "H1", claim: "Thermal drift of the stage", confidence: 0.6 },
        { id: "H2", claim: "Encoder dirt", confidence: 0.3 },
        { id: "H3", claim: "Firmware timing", confidence: 0.1 },
      ]),
      evidence: JSON.stringify([
        { text: "Drift grows with idle time", citation: "log", links: [{ hypothesis: "H1", relation: "supports", strength: "strong" }, { hypothesis: "h2", relation: "refutes", strength: "weak" }] },
        { text: "Nothing to do with anything", citation: "" },
        { text: "Encoder cleaned last month", citation: "PM record", links: [{ hypothesis: "H2", relation: "neutral", strength: "moderate" }] },
        { text: "Linked only to a hypothesis that is gone", citation: "", links: [{ hypothesis: "H9", relation: "supports", strength: "strong" }] },
      ]),
    });
    await show("c1");
    const grid = within(screen.getByRole("table"));
    const rows = grid.getAllByRole("row").map((r) => [...r.children].map((c) => c.textContent));
    expect(rows).toEqual([
      ["", "H1Thermal drift of the stage", "H2Encoder dirt", "H3Firmware timing"],
      ["F1Drift grows with idle time", "supports, strong", "refutes, weak", "·"],
      ["F3Encoder cleaned last month", "·", "neutral, moderate", "·"],
    ]);
    expect(grid.getByText("supports, strong").className).toContain("supports strong");
    expect(grid.getByText("F3").closest("th")!.title).toBe("Encoder cleaned last month [PM record]");
    expect(screen.getByText("2 findings not linked to any hypothesis.")).toBeTruthy();
  });

  it("says what it will show while nothing is linked", async () => {
    caseRow(bench.db, { id: "c1", evidence: JSON.stringify([{ text: "A finding", citation: "" }]) });
    await show("c1");
    expect(screen.queryByRole("table")).toBeNull();
    expect(
      screen.getByText("Appears once findings are linked to hypotheses: which ones support, refute or leave each hypothesis untouched."),
    ).toBeTruthy();
  });
});

describe("hypotheses and steps", () => {
  it("a chain splits into chips at either arrow; one step stays text; assumptions say they were inferred", async () => {
    caseRow(bench.db, {
      id: "c1",
      reasoning_chain: JSON.stringify([
        { id: "H1", claim: "Thermal drift", confidence: 0.62, mechanism_class: "environmental", causal_chain: "lamp idle -> chuck warms → stage drifts", test: "Log the chuck temperature", assumptions: ["the lamp stays on when idle"] },
        { id: "H2", claim: "Encoder dirt", confidence: 0.2, causal_chain: "dirt on the scale" },
      ]),
    });
    await show("c1");
    const list = section("Hypotheses (2)");
    expect([...list.getByLabelText("Causal chain").querySelectorAll(".case-chip")].map((c) => c.textContent)).toEqual([
      "lamp idle",
      "chuck warms",
      "stage drifts",
    ]);
    expect(list.getByText("dirt on the scale").className).toBe("case-chain-text");
    expect(list.getByText("62%")).toBeTruthy();
    expect(list.getByText("environmental")).toBeTruthy();
    expect(list.getByText("Test: Log the chuck temperature")).toBeTruthy();
    expect(list.getByText("assumed: the lamp stays on when idle").title).toBe(
      "Inferred, not documented: Zelt proceeded on this assumption and flagged it",
    );
  });

  it("a tick is saved at once and counted in the heading", async () => {
    caseRow(bench.db, { id: "c1", suggested_steps: JSON.stringify([{ step: "Log the chuck temperature", effort: "10 min" }, { step: "Clean the encoder" }]) });
    await show("c1");
    fireEvent.click(screen.getByLabelText(/Log the chuck temperature/));
    await settle();
    expect(member(bench.db, "c1", "suggested_steps")[0]).toEqual({ step: "Log the chuck temperature", effort: "10 min", done: true });
    expect(screen.getByRole("region", { name: "Diagnostic steps (1/2)" })).toBeTruthy();
  });

  it("an edit that cannot be saved says so and leaves the case as it was read", async () => {
    caseRow(bench.db, { id: "c1", suggested_steps: JSON.stringify([{ step: "A" }]) });
    await show("c1");
    bench.db.prepare("UPDATE investigations SET suggested_steps = ? WHERE id = 'c1'").run(JSON.stringify([{ step: "B" }]));
    fireEvent.click(screen.getByLabelText("A"));
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Could not save the edit: That step changed meanwhile; look again.Dismiss");
    expect(member(bench.db, "c1", "suggested_steps")).toEqual([{ step: "B" }]);
  });
});

describe("deleting in a team space", () => {
  const ANA = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
  const BOB = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";

  it("an own finding goes at once; another member's asks with their name; a former member's asks its own question", async () => {
    enterTeam(bench.db, { [ANA]: "Ana", [BOB]: "Bob" }, [BOB]);
    caseRow(bench.db, {
      id: "c1",
      org_id: TEAM,
      evidence: JSON.stringify([
        { text: "mine", citation: "", by: ME, uid: "f1" },
        { text: "Ana's", citation: "", by: ANA, uid: "f2" },
        { text: "Bob's", citation: "", by: BOB, uid: "f3" },
      ]),
    });
    await show("c1");
    const entry = (text: string) => within(screen.getByText(text).closest("li")!);
    expect(entry("Ana's").getByText("Ana")).toBeTruthy();
    expect(entry("Bob's").getByText("a former member")).toBeTruthy();

    fireEvent.click(entry("mine").getByText("Delete finding"));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    await settle();
    expect(member(bench.db, "c1", "evidence").map((f: { text: string }) => f.text)).toEqual(["Ana's", "Bob's"]);

    fireEvent.click(entry("Ana's").getByText("Delete finding"));
    let dialog = within(screen.getByRole("alertdialog"));
    expect(dialog.getByText("Delete Ana's finding?")).toBeTruthy();
    expect(dialog.getByText(TEAM_NOTE)).toBeTruthy();
    fireEvent.click(dialog.getByText("Cancel"));

    fireEvent.click(entry("Bob's").getByText("Delete finding"));
    dialog = within(screen.getByRole("alertdialog"));
    expect(dialog.getByText("Delete a former member's finding?")).toBeTruthy();
    fireEvent.click(button("Delete", screen.getByRole("alertdialog"))!);
    await settle();
    expect(member(bench.db, "c1", "evidence").map((f: { text: string }) => f.text)).toEqual(["Ana's"]);
  });

  it("a step asks in a team space and goes at once in the personal one", async () => {
    caseRow(bench.db, { id: "mine", suggested_steps: JSON.stringify([{ step: "A" }, { step: "B" }]) });
    await show("mine");
    fireEvent.click(within(screen.getByText("A").closest("li")!).getByText("Delete step"));
    await settle();
    expect(member(bench.db, "mine", "suggested_steps")).toEqual([{ step: "B" }]);
    closeCaseViewBench();

    bench = openCaseViewBench();
    enterTeam(bench.db, {});
    caseRow(bench.db, { id: "ours", org_id: TEAM, suggested_steps: JSON.stringify([{ step: "A" }]) });
    await show("ours");
    fireEvent.click(screen.getByText("Delete step"));
    expect(within(screen.getByRole("alertdialog")).getByText("Delete this step?")).toBeTruthy();
  });
});
