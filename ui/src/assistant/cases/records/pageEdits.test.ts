// The writes the case page makes on the natively prepared database: a step
// ticked or deleted, a section entry edited or deleted, a case carried
// forward, each written over the list it was made on so that what the
// assistant stores meanwhile survives; and the narrow read the lists poll.
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { addMe, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { interleave, member } from "../testing/caseBench";
import { CASE_GONE, createInvestigation, getInvestigation, listCaseSummaries, touchInvestigation } from "./caseRows";
import { editFinding } from "./findings";
import { editSectionEntry, ENTRY_CHANGED } from "./sections";
import { deleteStep, setStepDone, STEP_CHANGED } from "./steps";

let db: Database;
let bridge: FakeBridge;

beforeEach(() => {
  vi.useFakeTimers({ now: Date.UTC(2026, 5, 1, 9), toFake: ["Date"] });
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.useRealTimers();
});


const store = (id: string, column: string, value: unknown) =>
  db.prepare(`UPDATE investigations SET ${column} = ? WHERE id = ?`).run(JSON.stringify(value), id);

describe("diagnostic steps", () => {
  it("a tick lands on its step with the change stamp, even when the assistant stored a longer list meanwhile", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    store(id, "suggested_steps", [{ step: "Check the log" }, { step: "Swap the sensor", effort: "1 h" }]);
    db.prepare("UPDATE investigations SET updated_at = '2026-01-01 00:00:00' WHERE id = ?").run(id);
    interleave(bridge, db, /^select "suggested_steps"/, () =>
      store(id, "suggested_steps", [{ step: "Check the log" }, { step: "Swap the sensor", effort: "1 h" }, { step: "Call the vendor" }]),
    );
    await setStepDone(id, { index: 1, step: "Swap the sensor" }, true);
    expect(member(db, id, "suggested_steps")).toEqual([
      { step: "Check the log" },
      { step: "Swap the sensor", effort: "1 h", done: true },
      { step: "Call the vendor" },
    ]);
    expect(db.prepare("SELECT updated_at, changed_by FROM investigations WHERE id = ?").get(id)).toEqual({
      updated_at: "2026-06-01T09:00:00.000Z",
      changed_by: ME,
    });
    await setStepDone(id, { index: 1, step: "Swap the sensor" }, false);
    expect(member(db, id, "suggested_steps")[1].done).toBe(false);
  });

  it("a step that moved or went is refused, and a deletion takes only its step", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    store(id, "suggested_steps", [{ step: "A" }, { step: "B" }]);
    await expect(setStepDone(id, { index: 0, step: "B" }, true)).rejects.toThrow(STEP_CHANGED);
    await deleteStep(id, { index: 0, step: "A" });
    expect(member(db, id, "suggested_steps")).toEqual([{ step: "B" }]);
    await expect(deleteStep("gone", { index: 0, step: "B" })).rejects.toThrow(CASE_GONE);
  });
});

describe("custom section entries", () => {
  it("an edit keeps an entry the assistant added meanwhile; the last deletion drops the section", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    store(id, "custom_sections", { checks: [{ text: "seal looked at", at: "t1" }], parts: [{ text: "valve", at: "t2" }] });
    interleave(bridge, db, /^select "custom_sections"/, () =>
      store(id, "custom_sections", { checks: [{ text: "seal looked at", at: "t1" }, { text: "from the assistant", at: "t3" }], parts: [{ text: "valve", at: "t2" }] }),
    );
    await editSectionEntry(id, "checks", { at: "t1", text: "seal looked at", index: 0 }, "seal replaced");
    expect(member(db, id, "custom_sections").checks.map((e: { text: string }) => e.text)).toEqual(["seal replaced", "from the assistant"]);

    await editSectionEntry(id, "parts", { at: "t2", text: "valve", index: 0 }, null);
    expect(Object.keys(member(db, id, "custom_sections"))).toEqual(["checks"]);
    await expect(editSectionEntry(id, "parts", { at: "t2", text: "valve", index: 0 }, "x")).rejects.toThrow(ENTRY_CHANGED);
  });

  it("entries stored without a time are found by their place while their text is unchanged, findings too", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    store(id, "custom_sections", { checks: [{ text: "one" }, { text: "two" }] });
    store(id, "evidence", [{ text: "old finding", citation: "" }]);
    await editSectionEntry(id, "checks", { text: "two", index: 1 }, "two, done");
    await editFinding(id, { text: "old finding", index: 0 }, "old finding, checked");
    expect(member(db, id, "custom_sections").checks.map((e: { text: string }) => e.text)).toEqual(["one", "two, done"]);
    expect(member(db, id, "evidence")[0].text).toBe("old finding, checked");
    await expect(editSectionEntry(id, "checks", { text: "two", index: 0 }, "x")).rejects.toThrow(ENTRY_CHANGED);
  });
});

describe("the rest of the page's writes and reads", () => {
  it("carrying a case forward stamps it changed and nothing else", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    db.prepare("UPDATE investigations SET updated_at = '2026-01-01 00:00:00', title = 'Kept' WHERE id = ?").run(id);
    await touchInvestigation(id);
    expect(db.prepare("SELECT title, updated_at FROM investigations WHERE id = ?").get(id)).toEqual({ title: "Kept", updated_at: "2026-06-01T09:00:00.000Z" });
    await expect(touchInvestigation("gone")).rejects.toThrow(CASE_GONE);
  });

  const caseRow = (row: Record<string, unknown>) => insertRow(db, "investigations", { org_id: ME, created_by: ME, ...row });

  it("the list's read names the leading hypothesis from the row, else the first stored one, and survives text that is not JSON", async () => {
    caseRow({ id: "a", title: "A", hypothesis: "Leak at the seal", updated_at: "2026-05-03 00:00:00" });
    caseRow({
      id: "b",
      title: "B",
      reasoning_chain: JSON.stringify([{ claim: "Worn bearing", confidence: 0.6 }]),
      header: JSON.stringify({ fix_held: "yes" }),
      updated_at: "2026-05-02 00:00:00",
    });
    caseRow({ id: "c", title: "C", reasoning_chain: "not json", updated_at: "2026-05-01 00:00:00" });
    caseRow({ id: "d", title: "D", parent_id: "a" });
    const summaries = await listCaseSummaries(ME, null);
    expect(summaries.map((s) => [s.id, s.leadingHypothesis])).toEqual([
      ["a", "Leak at the seal"],
      ["b", "Worn bearing"],
      ["c", null],
    ]);
    expect(summaries[1]!.header).toEqual({ fix_held: "yes" });
    expect((await listCaseSummaries(ME, "a")).map((s) => s.id)).toEqual(["d"]);
  });

  it("a case reads its gate log", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    store(id, "gate_log", [{ id: "g1", at: "2026-05-01T10:00:00.000Z", kind: "lookup", tool: "search_kb", detail: "the heater's part number", query: "heater" }]);
    expect((await getInvestigation(id))!.gateLog).toEqual([
      { id: "g1", at: "2026-05-01T10:00:00.000Z", kind: "lookup", tool: "search_kb", detail: "the heater's part number", query: "heater" },
    ]);
  });
});
