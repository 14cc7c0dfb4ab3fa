// @vitest-environment jsdom
// The case record operations on the natively prepared database: appends that
// lose nothing when the case view rewrites the same member meanwhile, the
// deletion of a case with all its sub-cases, and the header and conclusion
// writes.
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { PAGE_EVENTS } from "../../../foundation/shell/page/pageEvents";
import { addMe, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { interleave, member, registerMachine } from "../testing/caseBench";
import { createInvestigation, deleteInvestigation, getInvestigation, linkSessionToInvestigation, listInvestigations, notFound } from "./caseRows";
import { reopenInvestigation, setInvestigationOutcome } from "./conclusion";
import { appendFinding, editFinding, FINDING_CHANGED } from "./findings";
import { patchHeader, recordFixHeld } from "./header";
import { markMechanismMapStale } from "./mechanismMap";
import { appendSectionEntry, setSectionEntries } from "./sections";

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


describe("findings", () => {
  it("an append made while the case view rewrites another finding keeps both", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    await appendFinding(id, { text: "first", citation: "log" });
    const [shown] = (await getInvestigation(id))!.findings;

    interleave(bridge, db, /^select "evidence" from "investigations"/, () => appendFinding(id, { text: "from the assistant", citation: "manual p.3" }, ME));
    await editFinding(id, shown!, "first, corrected");

    expect(member(db, id, "evidence").map((f: { text: string }) => f.text)).toEqual(["first, corrected", "from the assistant"]);
    expect(member(db, id, "evidence")[0].updated_at).toBe("2026-06-01T09:00:00.000Z");
  });

  it("two appends started at once answer different counts", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    const counts = await Promise.all([appendFinding(id, { text: "a", citation: "" }), appendFinding(id, { text: "b", citation: "" })]);
    expect(counts.sort()).toEqual([1, 2]);
    expect(member(db, id, "evidence")).toEqual([
      { text: "a", citation: "", uid: expect.any(String), by: ME, at: "2026-06-01T09:00:00.000Z" },
      { text: "b", citation: "", uid: expect.any(String), by: ME, at: "2026-06-01T09:00:00.000Z" },
    ]);
    await expect(appendFinding("gone", { text: "c", citation: "" })).rejects.toThrow(notFound("gone"));
  });

  it("an edit finds its finding by uid, else by time and text, and says when it is gone", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    db.prepare("UPDATE investigations SET evidence = ? WHERE id = ?").run(
      JSON.stringify([
        { text: "old one", citation: "", at: "2026-01-01T00:00:00.000Z" },
        { text: "other", citation: "", at: "2026-01-01T00:00:00.000Z" },
      ]),
      id,
    );
    await editFinding(id, { at: "2026-01-01T00:00:00.000Z", text: "other" }, null);
    expect(member(db, id, "evidence").map((f: { text: string }) => f.text)).toEqual(["old one"]);
    await expect(editFinding(id, { uid: "nope", at: "2025-01-01T00:00:00.000Z", text: "x" }, "y")).rejects.toThrow(FINDING_CHANGED);
    await expect(editFinding("gone", { uid: "u" }, "y")).rejects.toThrow("That case no longer exists.");
  });
});

describe("custom sections", () => {
  it("adds entries to a section's own list, and an empty list removes the section", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    db.prepare("UPDATE investigations SET custom_sections = ? WHERE id = ?").run(JSON.stringify({ parts: [{ text: "valve" }] }), id);
    const counts = await Promise.all([
      appendSectionEntry(id, "containment", { text: "lot held", fields: { done_by: "Ana" } }),
      appendSectionEntry(id, "containment", { text: "tool down" }),
    ]);
    expect(counts.sort()).toEqual([1, 2]);
    expect(member(db, id, "custom_sections")).toEqual({
      parts: [{ text: "valve" }],
      containment: [
        { text: "lot held", fields: { done_by: "Ana" }, at: "2026-06-01T09:00:00.000Z" },
        { text: "tool down", at: "2026-06-01T09:00:00.000Z" },
      ],
    });
    await setSectionEntries(id, "parts", []);
    expect(Object.keys(member(db, id, "custom_sections"))).toEqual(["containment"]);
    await expect(appendSectionEntry("gone", "parts", { text: "x" })).rejects.toThrow(notFound("gone"));
  });
});

describe("deleting a case", () => {
  it("removes its sub-cases however deep, and unbinds their conversations", async () => {
    const root = await createInvestigation(ME, ME, "Root");
    const child = await createInvestigation(ME, ME, "Child", root);
    const grandchild = await createInvestigation(ME, ME, "Grandchild", child);
    const other = await createInvestigation(ME, ME, "Other");
    insertRow(db, "chat_sessions", { id: "chat", user_id: ME, org_id: ME, investigation_id: grandchild });
    expect((await listInvestigations(ME, child)).map((c) => c.title)).toEqual(["Grandchild"]);

    await deleteInvestigation(ME, root);
    expect(db.prepare("SELECT id FROM investigations").pluck().all()).toEqual([other]);
    expect(db.prepare("SELECT investigation_id FROM chat_sessions").pluck().get()).toBeNull();
  });

  it("touches nothing of another space", async () => {
    insertRow(db, "organizations", { id: "team", name: "team", slug: "team", kind: "team" });
    const theirs = await createInvestigation("team", ME, "Theirs");
    await deleteInvestigation(ME, theirs);
    expect(await getInvestigation(theirs)).not.toBeNull();
  });
});

describe("the header", () => {
  it("merges fields, resolves the machine and says how, and tells the window", async () => {
    registerMachine(db, "bw-300", "BW-300 Wafer Bonder");
    registerMachine(db, "kx-10", "KX-10 Stepper");
    const id = await createInvestigation(ME, ME, "Drift");
    const heard = vi.fn();
    window.addEventListener(PAGE_EVENTS.caseHeaderChanged, heard);
    expect(await patchHeader(id, ME, { machine: "Wafer Bonder", subsystem: "bond head" })).toEqual({
      note: 'Machine saved as bw-300, the registered machine whose name contains "Wafer Bonder".',
    });
    expect(await patchHeader(id, ME, { equipment_key: "ZZ-9", subsystem: "" })).toEqual({ note: 'Saved as written: no registered machine is called "ZZ-9".' });
    expect(await patchHeader(id, ME, { machine: "kx 10" })).toEqual({ note: null });
    expect(member(db, id, "header")).toEqual({ equipment_key: "kx-10" });
    expect(await patchHeader(id, ME, { colour: "red" })).toEqual({ error: expect.stringMatching(/^Unknown header field "colour"/) });
    expect(heard).toHaveBeenCalledTimes(3);
    window.removeEventListener(PAGE_EVENTS.caseHeaderChanged, heard);
  });

  it("a fix-held answer adds the follow-up finding; reopening drops the answer", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    await setInvestigationOutcome(id, "confirmed", "none");
    vi.setSystemTime(Date.UTC(2026, 6, 5, 10));
    await recordFixHeld(id, "no", ME);
    expect(member(db, id, "evidence").at(-1)).toMatchObject({ text: "Follow-up 34 days after the fix: it did not hold", citation: "user reported" });
    expect(member(db, id, "header")).toEqual({ fix_held: "no", fix_checked_at: "2026-07-05T10:00:00.000Z" });
    await reopenInvestigation(id);
    expect(member(db, id, "header")).toEqual({});
    expect(db.prepare("SELECT status, outcome, concluded_at FROM investigations WHERE id = ?").get(id)).toEqual({ status: "active", outcome: null, concluded_at: null });
  });
});

describe("the rest of the row", () => {
  it("a stale mark needs a map; a session is bound to its case", async () => {
    const id = await createInvestigation(ME, ME, "Drift");
    await markMechanismMapStale(id, "new symptom");
    expect(member(db, id, "mechanism_map")).toBeNull();
    db.prepare("UPDATE investigations SET mechanism_map = ? WHERE id = ?").run(JSON.stringify({ mechanisms: [], mapped_at: "t" }), id);
    await markMechanismMapStale(id, "x".repeat(250));
    expect(member(db, id, "mechanism_map").stale_reason).toHaveLength(200);

    insertRow(db, "chat_sessions", { id: "chat", user_id: ME, org_id: ME });
    await linkSessionToInvestigation("chat", id);
    expect(db.prepare("SELECT investigation_id FROM chat_sessions").pluck().get()).toBe(id);
  });
});
