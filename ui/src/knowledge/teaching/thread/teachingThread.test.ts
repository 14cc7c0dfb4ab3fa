import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { addMe, addSpace, insertDocument, insertNode, insertRow, ME, signIn, signOut, TEAM } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { postReadingDigest } from "../../reading/pipeline/readingDigest";
import { registerTeaching } from "../registerTeaching";
import { getOrCreateTeachingThread, postIngestDigest, postReciteBack } from "./index";

let db: Database;
const KEY = "acme-bw300";

beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  insertRow(db, "equipment_registry", { id: "r1", org_id: ME, equipment_key: KEY, display_name: "Line 3 etcher" });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const messages = (session: string) => db.prepare("SELECT role, content, cost FROM chat_messages WHERE session_id = ? ORDER BY rowid").all(session) as { role: string; content: string; cost: number }[];
const open = (orgId = ME) => getOrCreateTeachingThread({ orgId, userId: ME, equipmentKey: KEY });
const questions = (n: number) => ({ sections: [], clarify_questions: Array.from({ length: n }, (_, i) => ({ id: `q${i}`, question: `Q${i}?` })) });

describe("the teaching thread", () => {
  it.each([
    [
      "one of each",
      () => {
        insertDocument(db, { id: "d1", equipment_key: KEY, structure_map: questions(1) });
        insertNode(db, { id: "n1", document_id: "d1" });
      },
      "Current picture: 1 document read, 1 knowledge nodes. I still have 1 open question on the document cards. Correct me freely",
    ],
    [
      "several, without open questions",
      () => {
        insertDocument(db, { id: "d1", equipment_key: KEY, structure_map: { sections: [], clarify_questions: [{ id: "a", question: "x", answered: true }] } });
        insertDocument(db, { id: "d2", equipment_key: KEY });
        insertDocument(db, { id: "other", equipment_key: "pump" });
        for (const id of ["n1", "n2"]) insertNode(db, { id, document_id: "d2" });
        insertNode(db, { id: "merged", document_id: "d2", merged_into: "n1" });
        insertNode(db, { id: "heading", document_id: "d2", node_type: "section" });
      },
      "Current picture: 2 documents read, 2 knowledge nodes. Correct me freely",
    ],
    [
      "several open questions",
      () => insertDocument(db, { id: "d1", equipment_key: KEY, structure_map: questions(3) }),
      "Current picture: 1 document read, 0 knowledge nodes. I still have 3 open questions on the document cards.",
    ],
  ])("opens with the machine's picture: %s", async (_story, picture, text) => {
    picture();
    const { sessionId, created } = await open();
    expect(created).toBe(true);
    const [greeting] = messages(sessionId);
    expect(greeting).toMatchObject({ role: "assistant", cost: 0 });
    expect(greeting!.content).toMatch(/^This is the teaching thread for Line 3 etcher\. Anything you tell me here becomes part of how I read its documents and answer about it\. /);
    expect(greeting!.content).toContain(text);
    expect(greeting!.content.endsWith(" Correct me freely; your word outranks anything I extracted.")).toBe(true);
  });

  it("is found again, in its own space only", async () => {
    const first = await open();
    expect(db.prepare("SELECT user_id, org_id, space_id, title, equipment_key, total_cost, tool_calls, model_mode FROM chat_sessions").get()).toEqual({
      user_id: ME, org_id: ME, space_id: null, title: "Teaching: Line 3 etcher", equipment_key: KEY, total_cost: 0, tool_calls: 0, model_mode: "standard",
    });
    expect(await open()).toEqual({ sessionId: first.sessionId, created: false });

    addSpace(db, TEAM);
    insertRow(db, "equipment_registry", { id: "r2", org_id: TEAM, equipment_key: KEY, display_name: "Team etcher" });
    useSpaceStore.getState().setCurrentSpace(TEAM, "team");
    const team = await open(TEAM);
    expect(team.created).toBe(true);
    expect(db.prepare("SELECT org_id, space_id, title FROM chat_sessions WHERE id = ?").get(team.sessionId)).toEqual({ org_id: ME, space_id: TEAM, title: "Teaching: Team etcher" });
    expect(await open(TEAM)).toEqual({ sessionId: team.sessionId, created: false });
  });
});

describe("the reading digest", () => {
  const digest = { orgId: ME, userId: ME, equipmentKey: KEY, docName: "manual.pdf", summary: "The etcher's service manual." };

  it("is posted only to a thread that exists", async () => {
    expect(await postIngestDigest({ ...digest, deepReadSections: [] })).toBe(false);
    expect(db.prepare("SELECT count(*) FROM chat_sessions").pluck().get()).toBe(0);
  });

  it.each([
    [[], "New document read: manual.pdf. The etcher's service manual."],
    [["Vacuum", "Stage"], "New document read: manual.pdf. The etcher's service manual. Read in depth: Vacuum, Stage."],
    [["A", "B", "C", "D", "E", "F", "G", "H"], "New document read: manual.pdf. The etcher's service manual. Read in depth: A, B, C, D, E, F and 2 more."],
  ])("names what was read in depth: %j", async (sections, text) => {
    const { sessionId } = await open();
    expect(await postIngestDigest({ ...digest, deepReadSections: sections })).toBe(true);
    expect(messages(sessionId).at(-1)!.content).toBe(text);
  });

  it("is what a finished reading posts once teaching is registered", async () => {
    const { sessionId } = await open();
    registerTeaching();
    await postReadingDigest({ orgId: ME, equipmentKey: KEY, documentId: "d1", fileName: "deck.pptx", nodesAdded: 3, sections: ["Stage"], skimSummary: "Slides." });
    expect(messages(sessionId).at(-1)!.content).toBe("New document read: deck.pptx. Slides. Read in depth: Stage.");
  });
});

describe("the recite-back", () => {
  let session: string;
  beforeEach(async () => {
    insertDocument(db, { id: "old", original_name: "old manual.pdf", equipment_key: KEY, created_at: "2026-01-01 08:00:00" });
    insertNode(db, { id: "old-unsure", document_id: "old", title: "Old guess", confidence: 0.3, created_at: "2026-01-01 08:00:00" });
    ({ sessionId: session } = await open());
    db.prepare("UPDATE chat_messages SET created_at = '2026-02-01T09:00:00.000Z' WHERE session_id = ?").run(session);
  });

  it("says nothing for a machine without documents", async () => {
    db.prepare("DELETE FROM kb_nodes").run();
    db.prepare("DELETE FROM kb_documents").run();
    expect(await postReciteBack({ orgId: ME, equipmentKey: KEY, sessionId: session })).toBe(false);
    expect(messages(session)).toHaveLength(1);
  });

  it("names the new documents, the least confident claims below 75 % and two gaps", async () => {
    insertDocument(db, { id: "new1", original_name: "pump datasheet.pdf", equipment_key: KEY, created_at: "2026-02-02 10:00:00" });
    insertDocument(db, { id: "new2", original_name: "errors.xlsx", equipment_key: KEY, created_at: "2026-02-03T10:00:00.000Z" });
    const node = (id: string, extra: Record<string, unknown>) => insertNode(db, { id, title: id, document_id: "new1", created_at: "2026-02-02 10:00:00", ...extra });
    node("Pump speed", { confidence: 0.6 });
    node("Seal type", { confidence: 0.5 });
    node("Gate valve", { confidence: 0.7 });
    node("Purge flow", { confidence: 0.72 });
    node("Taught fact", { confidence: 0.1, verified_by_user: true });
    node("Sure thing", { confidence: 0.9 });
    node("Heading", { confidence: 0.2, node_type: "section" });
    node("E-417", { confidence: 0.9, node_type: "error_code", document_id: "new2" });
    expect(await postReciteBack({ orgId: ME, equipmentKey: KEY, sessionId: session })).toBe(true);
    expect(messages(session).at(-1)!.content.split("\n")).toEqual([
      "Since we last talked I read pump datasheet.pdf, errors.xlsx (7 new knowledge nodes).",
      "My least confident claims right now:",
      "- Seal type (confidence 50%). Tell me if this is off.",
      "- Pump speed (confidence 60%). Tell me if this is off.",
      "- Gate valve (confidence 70%). Tell me if this is off.",
      "If you have a minute, the most load-bearing gaps:",
      "- The documents describe \"E-417\" but not the symptom it shows. Do you know?",
      "- The documents describe \"E-417\" but not its remedy. Do you know?",
    ]);
  });

  it("posts nothing when nothing is new since the thread began", async () => {
    expect(await postReciteBack({ orgId: ME, equipmentKey: KEY, sessionId: session })).toBe(false);
  });
});
