import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../foundation/native/fakeBridge";
import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import type { FakeOwnModel } from "../../model/testing/fakeOwnModel";
import { insertNode, insertRow, ME, signOut } from "../../test/fixtures";
import { sqlExecute, type SqlStatement } from "../../test/nativeDb/sqliteBridge";
import { addIndexRow, indexRow } from "../index/testing/indexTestMachine";
import { extractionManager, resetExtractionManagerForTests } from "../reading/pipeline/extractionManager";
import { MACHINE_SCOPE_QUESTION } from "../reading/pipeline/machineScopeQuestion";
import { deepRead, openReadingBench, pages, withClock, type ReadingBench } from "../reading/pipeline/testing/readingTestDocument";
import { addSlot } from "../spine/testing/spineTestTree";
import { emitsFor, endScriptedReadingModel, payloadsOf } from "../testing/scriptedReadings";
import { answerClarifyQuestion, correctClarifyQuestion, dismissClarifyQuestion } from "./index";

let db: Database;
let bridge: FakeBridge;
let model: FakeOwnModel;
let bench: ReadingBench;

const KEY = "acme-bw300";
const QUESTION = "Which fuse protects the turbo pump?";
const target = { documentId: "d1", questionId: "q1", index: 0, question: QUESTION };

beforeEach(() => {
  ({ db, bridge, model, bench } = openReadingBench());
  resetExtractionManagerForTests();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  insertRow(db, "equipment_registry", { id: "r1", org_id: ME, equipment_key: KEY, display_name: "Line 3 etcher" });
  bench.document("d1", { units: pages(30) }, {
    equipment_key: KEY,
    page_count: 30,
    structure_map: { sections: [], clarify_questions: [{ id: "q1", question: QUESTION, target_node_id: "turbo" }, { id: "q2", question: "Is the chamber heated?" }] },
  });
  addSlot(db, KEY, { id: "gas", title: "Gas and Vacuum" });
  addSlot(db, KEY, { id: "pumps", title: "Vacuum pumps and pressure control", parent_id: "gas" });
  insertNode(db, { id: "turbo", title: "Turbo pump controller", content: "Holds the vacuum pressure.", node_type: "component", document_id: "d1", source_page_start: 3, source_page_end: 20 });
  addIndexRow(db, KEY, "root", { content_md: "## Identity\nLine 3 etcher" });
});
afterEach(() => {
  vi.useRealTimers();
  endScriptedReadingModel();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const question = (id: string) => bench.doc("d1").structure_map.clarify_questions.find((q: { id: string }) => q.id === id);
const events = () =>
  db.prepare("SELECT kind, document_id, node_id, payload FROM teaching_events ORDER BY context_version").all().map((e: any) => ({ ...e, payload: JSON.parse(e.payload) }));
const facts = () =>
  db.prepare("SELECT id, title, content, json_extract(metadata, '$.origin') AS origin, confidence, verified_by_user, document_id FROM kb_nodes WHERE node_type = 'fact'").all() as any[];
const merged = () => model.answer(emitsFor("index_merge", { index_md: "## Identity\nLine 3 etcher\n\n## Engineer taught\n- F3" }));
const reRead = () => model.answer(deepRead([{ title: "Fuse F3", source_page_start: 3, source_page_end: 3 }]));
const failing = (fragment: string) =>
  bridge.on("db_execute", ({ args }: { args: SqlStatement }) => {
    if (args.sql.includes(fragment)) throw "Database error: disk I/O error";
    return sqlExecute(db, args);
  });

describe("answering a clarifying question", () => {
  it("saves a verified fact, teaches the machine, merges the index and reads the target's pages again", async () => {
    merged();
    reRead();
    const result = await withClock(answerClarifyQuestion(target, " F3, the slow one "));
    expect(result).toEqual({ savedVerified: true, refiled: 2, indexUpdated: true, reReadPages: [3, 14] });

    const [fact] = facts();
    expect(fact).toMatchObject({ title: QUESTION, content: `Q: ${QUESTION}\nA: F3, the slow one`, origin: "clarify_answer", confidence: 0.95, verified_by_user: 1, document_id: "d1" });
    expect(question("q1")).toMatchObject({ answered: true, answer: "F3, the slow one" });
    expect(events()).toEqual([{ kind: "answer", document_id: "d1", node_id: fact.id, payload: { question: QUESTION, answer: "F3, the slow one" } }]);
    expect(payloadsOf(model, "index_merge")[0].additions_md).toContain(`- ${QUESTION} F3, the slow one`);
    expect(indexRow(db, KEY, "root")!.content_md).toContain("## Engineer taught");
    expect(db.prepare("SELECT spine_slot_id FROM kb_nodes WHERE id = 'turbo'").pluck().get()).toBe("pumps");
    // The re-read runs under the new taught context and is forced over pages already read.
    expect(bridge.callsOf("doc_read_units").map((c) => (c.args as any).args)).toEqual([{ path: "/data/documents/d1.pdf", unit_start: 3, unit_end: 14 }]);
    const reading = model.requests.find((r) => r.body.messages[1].content.startsWith("[Page 3]"))!;
    expect(JSON.stringify(reading.body)).toContain("Re-read after correction");
    expect(reading.body.messages[0].content).toContain(`Q: ${QUESTION} A: F3, the slow one`);
    expect(db.prepare("SELECT count(*) FROM kb_nodes WHERE title = 'Fuse F3'").pluck().get()).toBe(1);
  });

  it.each([
    ["the refile", () => failing('from "spine_slots"'), { refiled: 0 }, "[teaching] refile failed"],
    ["the index merge", () => failing('from "knowledge_indexes"'), { indexUpdated: false }, "[teaching] index merge failed"],
    ["the re-read", () => bridge.on("doc_read_units", () => { throw "No such file"; }), { reReadPages: null }, "[teaching] re-read failed"],
  ])("still answers when %s fails", async (_step, breakIt, missing, warning) => {
    merged();
    reRead();
    breakIt();
    const result = await withClock(answerClarifyQuestion(target, "F3"));
    expect(result).toMatchObject({ savedVerified: true, ...missing });
    expect(console.warn).toHaveBeenCalledWith(warning, expect.anything());
    expect(facts()).toHaveLength(1);
    expect(events().map((e) => e.kind)).toEqual(["answer"]);
    expect(question("q1")).toMatchObject({ answered: true });
  });

  it("finds the question by its place when its id is gone, and fails for a document that is gone", async () => {
    merged();
    await withClock(answerClarifyQuestion({ documentId: "d1", questionId: "nope", index: 1, question: "Is the chamber heated?" }, "No"));
    expect(question("q2")).toMatchObject({ answered: true, answer: "No" });
    await expect(answerClarifyQuestion({ ...target, documentId: "gone" }, "x")).rejects.toThrow("Document not found");
  });
});

describe("correcting and dismissing a question", () => {
  it("a correction is kept as a verified fact of what is true", async () => {
    merged();
    const result = await withClock(correctClarifyQuestion(target, "The turbo pump has no fuse; it is on breaker CB4."));
    expect(result).toMatchObject({ savedVerified: true, indexUpdated: true });
    expect(facts()[0]).toMatchObject({
      title: "The turbo pump has no fuse; it is on breaker CB4.",
      content: `The question "${QUESTION}" was off. User correction: The turbo pump has no fuse; it is on breaker CB4.`,
      origin: "clarify_correction",
    });
    expect(question("q1")).toMatchObject({ rejected: true, correction: "The turbo pump has no fuse; it is on breaker CB4." });
    expect(events()[0]).toMatchObject({ kind: "correction", payload: { question: QUESTION, answer: "The turbo pump has no fuse; it is on breaker CB4." } });
    expect(payloadsOf(model, "index_merge")[0].additions_md).toContain("- Correction: The turbo pump has no fuse; it is on breaker CB4.");
  });

  it("a dismissal is only marked and recorded", async () => {
    await dismissClarifyQuestion({ documentId: "d1", questionId: "q2", question: "Is the chamber heated?" });
    expect(question("q2")).toMatchObject({ dismissed: true });
    expect(events()).toEqual([{ kind: "dismissal", document_id: "d1", node_id: null, payload: { question: "Is the chamber heated?" } }]);
    expect(facts()).toEqual([]);
    expect(model.requests).toEqual([]);
  });
});

describe("the machine question", () => {
  const settled = () =>
    withClock(
      new Promise<void>((resolve) => {
        const check = () => extractionManager.get("d1")?.status !== "running" && resolve();
        extractionManager.subscribe(check);
        check();
      }),
    );

  beforeEach(() => {
    insertRow(db, "equipment_registry", { id: "r2", org_id: ME, equipment_key: "acme-b", display_name: "Etcher B" });
    db.prepare("UPDATE kb_documents SET equipment_key = NULL, structure_map = ? WHERE id = 'd1'").run(
      JSON.stringify({
        sections: [],
        clarify_questions: [
          { id: "m1", question: MACHINE_SCOPE_QUESTION, origin: "machine_scope", options: ["Line 3 etcher", "Etcher B"], machine_options: [{ key: KEY, label: "Line 3 etcher" }, { key: "acme-b", label: "Etcher B" }] },
        ],
      }),
    );
  });

  it("an answer sets the document's machine and resumes the reading, saving no fact", async () => {
    const result = await answerClarifyQuestion({ documentId: "d1", questionId: "m1", question: MACHINE_SCOPE_QUESTION }, "Etcher B");
    expect(result).toEqual({ savedVerified: false, refiled: 0, indexUpdated: false, reReadPages: null });
    expect(bench.doc("d1").equipment_key).toBe("acme-b");
    expect(events()).toEqual([{ kind: "scope", document_id: "d1", node_id: null, payload: { note: "This document is about Etcher B" } }]);
    expect(facts()).toEqual([]);
    expect(extractionManager.get("d1")).toBeDefined();
    await settled();
  });

  it("a correction keeps the scope note and a dismissal only resumes", async () => {
    db.prepare("UPDATE kb_documents SET equipment_key = ? WHERE id = 'd1'").run(KEY);
    await correctClarifyQuestion({ documentId: "d1", questionId: "m1", question: MACHINE_SCOPE_QUESTION }, "It is the older etcher on line 3");
    expect(events()).toEqual([{ kind: "scope", document_id: "d1", node_id: null, payload: { note: "About this document's machine: It is the older etcher on line 3" } }]);
    expect(facts()).toEqual([]);
    await settled();
  });
});
