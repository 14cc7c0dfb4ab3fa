// The case tab on the natively prepared database with a fixed clock: its
// states, resolving with and without hypotheses, the stale prompt, the
// header form, the critique, the follow-up question and the edit guard.
import { fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { NOTHING_TO_CRITIQUE } from "../../../assistant/cases/prompt/critique";
import { useCaseReviewStore } from "../../../foundation/stores/caseReviewStore";
import { useChatInputStore } from "../../../foundation/stores/chatInputStore";
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import { resetModelRequestsForTests } from "../../../model";
import { fakeOwnModel } from "../../../model/testing/fakeOwnModel";
import { member, registerMachine } from "../../../assistant/cases/testing/caseBench";
import { addSpace, TEAM } from "../../../test/fixtures";
import { sqlExecute, type SqlStatement } from "../../../test/nativeDb/sqliteBridge";
import { button, caseRow, closeCaseViewBench, daysAgo, openCaseViewBench, renderView, settle, type CaseViewBench } from "../testing/caseViewBench";
import { setCaseHandOverDialog, type CaseHandOverDialogProps } from "../caseSlots";
import { critiqueCase } from "./critique";
import { CaseView } from "./CaseView";

let bench: CaseViewBench;
beforeEach(() => {
  bench = openCaseViewBench();
});
afterEach(() => {
  closeCaseViewBench();
  useSettingsStore.setState({ useOwnModel: false });
});

async function show(id: string | null) {
  const view = renderView(<CaseView caseId={id} />);
  await settle();
  return view;
}

const row = (id: string) =>
  bench.db.prepare("SELECT status, outcome, calibration, updated_at FROM investigations WHERE id = ?").get(id) as {
    status: string;
    outcome: string | null;
    calibration: string | null;
    updated_at: string;
  };
const hypotheses = JSON.stringify([
  { id: "H1", claim: "Thermal expansion of the wafer chuck after the weekend idle period lets the stage drift", confidence: 0.6 },
  { id: "H2", claim: "Encoder dirt", confidence: 0.3 },
]);

describe("the tab's states", () => {
  it("says when there is no case, when it is gone, and when it is another space's", async () => {
    await show(null);
    expect(screen.getByText("No investigation selected.")).toBeTruthy();
    closeCaseViewBench();
    bench = openCaseViewBench();
    await show("gone");
    expect(screen.getByText("That case no longer exists.")).toBeTruthy();
    addSpace(bench.db, TEAM);
    caseRow(bench.db, { id: "theirs", org_id: TEAM });
    await show("theirs");
    expect(screen.getByText("This case is in another space. Switch to that space to open it.")).toBeTruthy();
    expect(useInvestigationStore.getState().activeInvestigationId).toBeNull();
  });

  it("holds the case it shows as the active one, and lets it go when closed", async () => {
    caseRow(bench.db, { id: "c1", title: "Stage drift", created_at: "2026-05-20 08:00:00" });
    const view = await show("c1");
    expect(screen.getByRole("heading", { level: 1 }).textContent).toBe("Stage drift");
    expect(screen.getByText(/^Open/).closest("p")!.textContent).toBe("Open · started May 20, 2026 · talk to Zelt in the chat panel to work this case");
    expect(useInvestigationStore.getState().activeInvestigationId).toBe("c1");
    view.unmount();
    expect(useInvestigationStore.getState().activeInvestigationId).toBeNull();
  });
});

describe("resolving", () => {
  it("a confirmed fix on a case without hypotheses is recorded at once, and Reopen makes it active again", async () => {
    caseRow(bench.db, { id: "c1" });
    await show("c1");
    fireEvent.click(button("Resolve")!);
    expect(within(screen.getByRole("menu")).getAllByRole("menuitem").map((b) => b.textContent)).toEqual([
      "Confirmed fix",
      "Partial fix",
      "Refuted",
      "Inconclusive",
    ]);
    fireEvent.click(button("Confirmed fix")!);
    await settle();
    expect(row("c1")).toMatchObject({ status: "concluded", outcome: "confirmed" });
    expect(JSON.parse(row("c1").calibration!).confirmed).toBeNull();
    expect(screen.getByText("Resolved (confirmed)")).toBeTruthy();

    fireEvent.click(button("Reopen")!);
    await settle();
    expect(row("c1")).toMatchObject({ status: "active", outcome: null });
    expect(button("Resolve")).toBeTruthy();
  });

  it("with hypotheses it asks which one was the cause; Back returns, and Not one of these records none", async () => {
    caseRow(bench.db, { id: "c1", reasoning_chain: hypotheses });
    await show("c1");
    fireEvent.click(button("Resolve")!);
    fireEvent.click(button("Confirmed fix")!);
    expect(screen.getByText("Which hypothesis proved to be the cause?")).toBeTruthy();
    expect(within(screen.getByRole("menu")).getAllByRole("menuitem").map((b) => b.textContent)).toEqual([
      "H1 Thermal expansion of the wafer chuck after the weekend idle...",
      "H2 Encoder dirt",
      "Not one of these",
      "Back",
    ]);
    expect(row("c1").status).toBe("active");
    fireEvent.click(button("Back")!);
    expect(button("Partial fix")).toBeTruthy();
    fireEvent.click(button("Confirmed fix")!);
    fireEvent.click(button("Not one of these")!);
    await settle();
    expect(JSON.parse(row("c1").calibration!)).toMatchObject({ outcome: "confirmed", confirmed: "none", confirmed_by: "user" });
  });

  it("names the chosen hypothesis as the cause", async () => {
    caseRow(bench.db, { id: "c1", reasoning_chain: hypotheses });
    await show("c1");
    fireEvent.click(button("Resolve")!);
    fireEvent.click(button("Confirmed fix")!);
    fireEvent.click(button("H2 Encoder dirt")!);
    await settle();
    expect(JSON.parse(row("c1").calibration!)).toMatchObject({ confirmed: "H2", confirmed_by: "user" });
  });
});

describe("the stale prompt", () => {
  const prompt = /^No change for \d+ days\. An open case keeps steering Zelt/;

  it("shows from 14 whole days without a change, with that number", async () => {
    caseRow(bench.db, { id: "c13", updated_at: daysAgo(13, 23) });
    caseRow(bench.db, { id: "c14", updated_at: daysAgo(14) });
    await show("c13");
    expect(screen.queryByText(prompt)).toBeNull();
    closeCaseViewBench();
    bench = openCaseViewBench();
    caseRow(bench.db, { id: "c14", updated_at: daysAgo(14) });
    await show("c14");
    expect(screen.getByText(prompt).textContent).toBe(
      "No change for 14 days. An open case keeps steering Zelt: close it, carry it forward, or record what it learned.",
    );
  });

  it("Record what it learned asks in the chat; Carry it forward stamps the case; Close it opens Resolve", async () => {
    caseRow(bench.db, { id: "c1", updated_at: daysAgo(20) });
    await show("c1");
    fireEvent.click(button("Record what it learned")!);
    expect(useChatInputStore.getState().input).toBe(
      "Record what this case has learned so far with record_to_knowledge_base, then tell me whether to close it.",
    );
    expect(useUIStore.getState().chatPanelOpen).toBe(true);

    fireEvent.click(button("Close it")!);
    expect(screen.getByRole("menu")).toBeTruthy();

    fireEvent.click(button("Carry it forward")!);
    await settle();
    expect(row("c1").updated_at).toBe("2026-06-01T09:00:00.000Z");
    expect(screen.queryByText(prompt)).toBeNull();
  });
});

describe("the header", () => {
  it("says what is set, and says how to begin when nothing is", async () => {
    caseRow(bench.db, { id: "c1", header: JSON.stringify({ serial: "S-1", resolution_class: "replaced_part", fix_held: "partly" }) });
    caseRow(bench.db, { id: "c2" });
    await show("c1");
    expect(screen.getByText("Serial: S-1 · Resolution: replaced part · Fix held: partly")).toBeTruthy();
    closeCaseViewBench();
    bench = openCaseViewBench();
    caseRow(bench.db, { id: "c2" });
    await show("c2");
    expect(screen.getByText("No header yet: machine, serial, subsystem and the symptom signature make this case findable later.")).toBeTruthy();
  });

  it("saves only the fields changed in the form, and shows the note of the save", async () => {
    registerMachine(bench.db, "kx-10", "KX-10 Stepper");
    caseRow(bench.db, { id: "c1", header: JSON.stringify({ serial: "S-1", subsystem: "stage" }) });
    await show("c1");
    fireEvent.click(button("Edit the case header")!);
    const form = screen.getByRole("button", { name: "Save" }).closest("form")!;
    expect((within(form).getByLabelText("Serial") as HTMLInputElement).maxLength).toBe(120);
    fireEvent.change(within(form).getByLabelText("Subsystem"), { target: { value: "wafer stage" } });
    fireEvent.change(within(form).getByLabelText("Machine"), { target: { value: "ZZ-9" } });
    // Meanwhile the assistant records another serial: the form did not change it, so it stays.
    bench.db.prepare("UPDATE investigations SET header = json_set(header, '$.serial', 'S-2') WHERE id = 'c1'").run();
    fireEvent.click(button("Save", form)!);
    await settle();
    expect(member(bench.db, "c1", "header")).toEqual({ serial: "S-2", subsystem: "wafer stage", equipment_key: "ZZ-9" });
    expect(screen.getByText('Saved as written: no registered machine is called "ZZ-9".')).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Save" })).toBeNull();
  });

  it("a refusal stays in the form, in red, with what was typed", async () => {
    caseRow(bench.db, { id: "c1" });
    await show("c1");
    fireEvent.click(button("Edit the case header")!);
    fireEvent.change(screen.getByLabelText("Customer"), { target: { value: "Fab 7" } });
    bench.bridge.on("db_execute", ({ args }: { args: SqlStatement }) => {
      if (/^update "investigations" set "header"/.test(args.sql)) throw "database is locked";
      return sqlExecute(bench.db, args);
    });
    fireEvent.click(button("Save")!);
    await settle();
    expect(screen.getByRole("alert").textContent).toBe("Could not save the edit: database is locked");
    expect((screen.getByLabelText("Customer") as HTMLInputElement).value).toBe("Fab 7");
    expect(member(bench.db, "c1", "header")).toEqual({});
  });
});

describe("the critique", () => {
  function ownModel() {
    useSettingsStore.setState({ useOwnModel: true });
    resetModelRequestsForTests();
    return fakeOwnModel(bench.bridge, { config: { context_window: 131072 } });
  }

  it("runs once at a time, stays until dismissed, and hands its points to the chat", async () => {
    const model = ownModel();
    caseRow(bench.db, { id: "c1", evidence: JSON.stringify([{ text: "Stage 0.4 C warm", citation: "log" }]) });
    model.answer({ text: ["**Strongest alternative explanation:** encoder dirt."], finishReason: "stop" });
    await show("c1");
    fireEvent.click(button("Critique")!);
    expect(button("Critiquing")!.disabled).toBe(true);
    await critiqueCase("c1");
    await settle();
    expect(model.streamCount).toBe(1);
    const critique = screen.getByRole("region", { name: "Critique" });
    expect(within(critique).getByText("Strongest alternative explanation:").tagName).toBe("STRONG");

    fireEvent.click(button("Ask Zelt to address it")!);
    expect(useChatInputStore.getState().input).toBe(
      "A critique of this case:\n\n**Strongest alternative explanation:** encoder dirt.\n\nAddress each point: rule the alternative in or out, firm up or drop the weak citation, and write the assumption down or check it.",
    );
    expect(useUIStore.getState().chatPanelOpen).toBe(true);
    fireEvent.click(button("Dismiss", critique)!);
    expect(screen.queryByRole("region", { name: "Critique" })).toBeNull();
    expect(useCaseReviewStore.getState().byCase).toEqual({});
  });

  it("says when the case has nothing to critique, or is gone, or the call fails", async () => {
    const model = ownModel();
    caseRow(bench.db, { id: "c1" });
    await show("c1");
    fireEvent.click(button("Critique")!);
    await settle();
    expect(screen.getByRole("alert").textContent).toBe(`${NOTHING_TO_CRITIQUE}Dismiss`);

    bench.db.prepare("DELETE FROM investigations").run();
    await critiqueCase("c1");
    expect(useCaseReviewStore.getState().byCase.c1?.error).toBe("That case no longer exists.");

    caseRow(bench.db, { id: "c2", reasoning_chain: hypotheses });
    model.answer({ text: ["Strongest"], finishReason: "length" });
    await critiqueCase("c2");
    expect(useCaseReviewStore.getState().byCase.c2?.error).toBe("The critique did not run: the answer was cut off at its length limit");
  });
});

describe("the follow-up question", () => {
  it("asks 30 days after a confirmed fix; No records it and says to reopen", async () => {
    caseRow(bench.db, { id: "c1", status: "concluded", outcome: "confirmed", concluded_at: "2026-04-20T10:00:00.000Z" });
    await show("c1");
    expect(screen.getByText("The fix was confirmed on Apr 20, 2026. Did it hold?")).toBeTruthy();
    fireEvent.click(button("No")!);
    await settle();
    expect(member(bench.db, "c1", "header")).toEqual({ fix_held: "no", fix_checked_at: "2026-06-01T09:00:00.000Z" });
    expect(screen.getByText("Recorded. Reopen the case to work on it again.")).toBeTruthy();
    expect(screen.queryByText(/Did it hold\?/)).toBeNull();
  });
});

describe("handing the case to a colleague", () => {
  function HandOverStub({ moment, onClose }: CaseHandOverDialogProps) {
    return (
      <div role="dialog" aria-label="Hand over">
        {`${moment.kind} ${moment.caseId} ${moment.title} ${moment.equipmentKey}`}
        <button onClick={onClose}>Close</button>
      </div>
    );
  }
  afterEach(() => setCaseHandOverDialog(null));

  it("offers nothing until the hand-over dialog is mounted; then asks about an open case", async () => {
    caseRow(bench.db, { id: "c1", title: "Stage drift", header: JSON.stringify({ equipment_key: "kx-10" }), updated_at: daysAgo(15) });
    await show("c1");
    expect(button("Ask a colleague")).toBeUndefined();
    closeCaseViewBench();

    bench = openCaseViewBench();
    setCaseHandOverDialog(HandOverStub);
    caseRow(bench.db, { id: "c1", title: "Stage drift", header: JSON.stringify({ equipment_key: "kx-10" }), updated_at: daysAgo(15) });
    await show("c1");
    const ask = screen.getAllByRole("button", { name: "Ask a colleague" });
    // One in the title line, one in the stale prompt.
    expect(ask).toHaveLength(2);
    expect(ask[0]!.title).toBe("Bring in a colleague who works on this machine. Their invitation opens this case.");
    fireEvent.click(ask[0]!);
    expect(screen.getByRole("dialog").textContent).toBe("stuck_case c1 Stage drift kx-10Close");
    fireEvent.click(button("Close")!);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("shows a solved case to a colleague, unless its fix did not hold", async () => {
    setCaseHandOverDialog(HandOverStub);
    caseRow(bench.db, { id: "c1", title: "Vacuum leak", status: "concluded", outcome: "partial", concluded_at: daysAgo(3) });
    caseRow(bench.db, { id: "c2", status: "concluded", outcome: "confirmed", concluded_at: daysAgo(3), header: JSON.stringify({ fix_held: "no" }) });
    await show("c1");
    expect(screen.getByText("Solved. A colleague who works on this machine would want to see how.")).toBeTruthy();
    expect(button("Ask a colleague")).toBeUndefined();
    fireEvent.click(button("Show a colleague")!);
    expect(screen.getByRole("dialog").textContent).toBe("solved_case c1 Vacuum leak nullClose");
    closeCaseViewBench();

    bench = openCaseViewBench();
    caseRow(bench.db, { id: "c2", status: "concluded", outcome: "confirmed", concluded_at: daysAgo(3), header: JSON.stringify({ fix_held: "no" }) });
    await show("c2");
    expect(screen.queryByText(/^Solved\./)).toBeNull();
  });
});
