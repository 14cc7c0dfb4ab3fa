import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, insertDocument, insertRow, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { createStatement, parseStatementMeta, statementLabel, validateStatement, type Statement } from "./statement";
import { recordVerdict, resolveStatement, statementsInConflict } from "./verdicts";

describe("validateStatement", () => {
  const good = { person: "  Ana  Ruiz,\n service lead ", date: "March 2024", claim: " The pump fails below 5 °C. ", context: "at the Lyon site" };
  it.each([
    ["a full statement", good, { ok: true, statement: { person: "Ana Ruiz, service lead", stated_on: "March 2024", claim: "The pump fails below 5 °C.", context: "at the Lyon site", confidence: "medium" } }],
    ["no person", { ...good, person: " " }, { ok: false, message: "person is required: who said it (name and role, as the user gave it)." }],
    ["no date", { ...good, date: undefined }, { ok: false, message: "date is required: when it was said (a date, or a month, as the user gave it)." }],
    ["no claim", { ...good, claim: 42n }, { ok: false, message: "claim is required: what was said, as close to the words as the user gave them." }],
    ["an odd confidence", { ...good, confidence: "certain" }, { ok: false, message: "confidence must be one of: low, medium, high" }],
  ])("%s", (_story, input, expected) => {
    expect(validateStatement(input)).toEqual(expected);
  });

  it("takes the confidence in any case and cuts every part", () => {
    const v = validateStatement({ person: "p".repeat(100), date: "d".repeat(50), claim: "c".repeat(2000), context: "x".repeat(400), confidence: " HIGH " });
    expect(v.ok && [v.statement.person.length, v.statement.stated_on.length, v.statement.claim.length, v.statement.context.length, v.statement.confidence]).toEqual([80, 40, 1500, 300, "high"]);
  });
});

describe("statementLabel", () => {
  const meta = (extra: Record<string, unknown>) => parseStatementMeta({ person: "Ana", stated_on: "May 2024", ...extra });
  it.each([
    [{}, "Expert: Ana, May 2024"],
    [{ equipment_key: "sem-b", status: "confirmed" }, "Expert: Ana, May 2024, on sem-b, confirmed by a document"],
    [{ status: "contradicted" }, "Expert: Ana, May 2024, contradicted by a document (the user has not decided yet)"],
    [{ status: "kept" }, "Expert: Ana, May 2024, kept by the user over a document that disagrees"],
    [{ status: "retired" }, "Expert: Ana, May 2024"],
  ])("%j", (extra, label) => {
    expect(statementLabel(meta(extra))).toBe(label);
  });
});

let db: Sqlite;
const statement: Statement = { person: "Ana", stated_on: "May 2024", claim: "The pump fails below 5 °C.", context: "Lyon", confidence: "high" };
const meta = (id: string) => parseStatementMeta(db.prepare("SELECT metadata FROM kb_nodes WHERE id = ?").pluck().get(id));
let notes: string[];
const verdict = (statementId: string, documentId: string, v: "confirms" | "contradicts") =>
  recordVerdict({
    statementId,
    documentId,
    verdict: v,
    text: `${documentId} ${v} it`,
    writeNote: async () => {
      notes.push(documentId);
      return `note-${documentId}`;
    },
  });

beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  notes = [];
  insertRow(db, "equipment_registry", { id: "r0", org_id: ME, equipment_key: "fam", display_name: "Family" });
  for (const m of ["m1", "m2"]) insertRow(db, "equipment_registry", { id: `r-${m}`, org_id: ME, equipment_key: m, display_name: m, parent_key: "fam" });
  for (const [id, key] of [["d1", "m1"], ["d2", "m1"], ["df", "fam"], ["ds", "m2"], ["dn", null]] as const)
    insertDocument(db, { id, equipment_key: key, original_name: `${id}.pdf` });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

describe("expert statements", () => {
  it("are stored as approved manual nodes with their metadata", async () => {
    const id = await createStatement(ME, statement, "m1");
    expect(db.prepare("SELECT node_type, title, content, document_id, source, status, confidence FROM kb_nodes WHERE id = ?").get(id)).toEqual({
      node_type: "expert_statement", title: "The pump fails below 5 °C.", content: "The pump fails below 5 °C.\n\nContext: Lyon",
      document_id: null, source: "manual_entry", status: "approved", confidence: 0.85,
    });
    expect(meta(id)).toEqual({
      origin: "expert_statement", person: "Ana", stated_on: "May 2024", context: "Lyon", confidence: "high",
      equipment_key: "m1", status: "unconfirmed", evidence: [], kept_over: [],
    });
  });

  type Step = [documentId: string, verdict: "confirms" | "contradicts" | "keep" | "retire", recorded: boolean, status: string];
  it.each<[string, Step[]]>([
    ["confirmed, then contradicted", [["d1", "confirms", true, "confirmed"], ["d2", "contradicts", true, "contradicted"]]],
    ["a confirmation after a contradiction changes nothing", [["d1", "contradicts", true, "contradicted"], ["d2", "confirms", true, "contradicted"]]],
    ["the same document twice is one piece of evidence", [["d1", "contradicts", true, "contradicted"], ["d1", "contradicts", false, "contradicted"]]],
    ["kept, contradicted again by the same document, stays kept", [
      ["d1", "contradicts", true, "contradicted"], ["", "keep", true, "kept"], ["d1", "contradicts", false, "kept"], ["d1", "confirms", true, "kept"]]],
    ["kept, contradicted by a new document, is contradicted", [["d1", "contradicts", true, "contradicted"], ["", "keep", true, "kept"], ["d2", "contradicts", true, "contradicted"]]],
    ["retired takes nothing", [["d1", "contradicts", true, "contradicted"], ["", "retire", true, "retired"], ["d2", "confirms", false, "retired"]]],
    ["a document of the family counts", [["df", "confirms", true, "confirmed"]]],
    ["a sibling's or no machine's document records nothing", [["ds", "confirms", false, "unconfirmed"], ["dn", "contradicts", false, "unconfirmed"], ["gone", "confirms", false, "unconfirmed"]]],
  ])("%s", async (_story, steps) => {
    const id = await createStatement(ME, statement, "m1");
    for (const [doc, v, recorded, status] of steps) {
      const done = v === "keep" || v === "retire" ? await resolveStatement(id, v) : await verdict(id, doc, v);
      expect([doc, v, done, meta(id).status]).toEqual([doc, v, recorded, status]);
    }
    expect(meta(id).evidence.length).toBe(notes.length);
  });

  it("a statement kept over a document stays kept when that document contradicts it again", async () => {
    const id = await createStatement(ME, statement, "m1");
    db.prepare("UPDATE kb_nodes SET metadata = json_set(metadata, '$.status', 'kept', '$.kept_over', json('[\"d1\"]')) WHERE id = ?").run(id);
    expect(await verdict(id, "d1", "contradicts")).toBe(true);
    expect(meta(id).status).toBe("kept");
  });

  it("records evidence with the document's name, and keeps the last 20", async () => {
    const id = await createStatement(ME, statement, "m1");
    for (let i = 0; i < 25; i++) insertDocument(db, { id: `x${i}`, equipment_key: "m1", original_name: `x${i}.pdf` });
    for (let i = 0; i < 25; i++) await verdict(id, `x${i}`, "confirms");
    const evidence = meta(id).evidence;
    expect(evidence).toHaveLength(20);
    expect(evidence[0]).toMatchObject({ document_id: "x5", document: "x5.pdf", note_id: "note-x5", verdict: "confirms", text: "x5 confirms it" });
  });

  it("verdicts on one statement arriving together are all kept", async () => {
    const id = await createStatement(ME, statement, "m1");
    expect(await Promise.all([verdict(id, "d1", "confirms"), verdict(id, "d2", "contradicts"), verdict(id, "df", "confirms")])).toEqual([true, true, true]);
    expect(meta(id).evidence.map((e) => e.document_id)).toEqual(["d1", "d2", "df"]);
  });

  it("keeping or retiring remembers the contradicting documents; retiring archives the node", async () => {
    const kept = await createStatement(ME, statement, "m1");
    const retired = await createStatement(ME, { ...statement, context: "" }, "m1");
    for (const id of [kept, retired]) {
      await verdict(id, "d1", "confirms");
      await verdict(id, "d2", "contradicts");
    }
    // Made in the same instant, the two may come in either order (their ids decide).
    const inConflict = (await statementsInConflict(ME)).map((s) => [s.id, s.claim]);
    expect(inConflict).toHaveLength(2);
    expect(inConflict).toEqual(
      expect.arrayContaining([
        [kept, "The pump fails below 5 °C."],
        [retired, "The pump fails below 5 °C."],
      ]),
    );
    await resolveStatement(kept, "keep");
    await resolveStatement(retired, "retire");
    expect(meta(kept)).toMatchObject({ status: "kept", kept_over: ["d2"] });
    expect(meta(retired)).toMatchObject({ status: "retired", kept_over: ["d2"] });
    expect(db.prepare("SELECT status FROM kb_nodes WHERE id IN (?, ?) ORDER BY id = ?").pluck().all(kept, retired, retired)).toEqual(["approved", "archived"]);
    expect(await statementsInConflict(ME)).toEqual([]);
    expect(await resolveStatement("nothing", "keep")).toBe(false);
  });
});
