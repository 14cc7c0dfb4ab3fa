// The knowledge quality operations over the real database and a fake
// workspace: the test questions and their files, the retrieval check, the
// link and filing checks, the failed lookups and the calibration.
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../foundation/native/fakeBridge";
import { addSlot } from "../knowledge/spine/testing/spineTestTree";
import { addMe, insertDocument, insertLink, insertNode, insertRow, ME, signIn, signOut } from "../test/fixtures";
import { installSqlBridge } from "../test/nativeDb";
import { resetWorkspaceClient } from "../test/workspace";
import { readQuestions, readHistory, addToHistory, HISTORY_PATH, QUESTIONS_PATH, type CheckRun, type TestQuestion } from "./evalFiles";
import { generateTestQuestions } from "./generateTestQuestions";
import { checkFilings, unfileNodes } from "./filingCheck";
import { applyLinkChanges, checkLinks } from "./linkCheck";
import { clearLookupMisses, readLookupMisses } from "./lookupMisses";
import { summarizeCalibration } from "./calibration";
import { questionFrom } from "./questionText";
import { rankOf, runRetrievalCheck } from "./runRetrievalCheck";

let db: Database;
let bridge: FakeBridge;
/** The workspace's files by workspace path. */
let files: Map<string, string>;

const native = (path: string) => `${ME}/${path}`;

beforeEach(() => {
  resetWorkspaceClient();
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  files = new Map();
  bridge
    .on("ws_mkdir", () => null)
    .on("ws_read", ({ args }: { args: { path: string } }) => {
      const content = files.get(args.path.slice(ME.length + 1));
      if (content === undefined) throw "File not found";
      return { content, size: content.length, modified_at: "" };
    })
    .on("ws_write", ({ args }: { args: { path: string; content: string } }) => (files.set(args.path.slice(ME.length + 1), args.content), null))
    .on("workspace_search", () => [])
    .on("versions_snapshot_record", () => true);
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const LONG = " It is written out at length so that the node counts as a fact with something to say about the machine.";

describe("a test question from a fact", () => {
  it.each([
    ["three usable words give none", "Purge valve", "The purge valve opens slowly at low.", null],
    ["four give one", "Purge valve", "The purge valve opens slowly at low temperature.", "opens slowly low temperature"],
    ["marks, one-letter words and title words go", "Valve", "**Valve** `V1` opens at 5 bar when _the_ chamber vents.", "V1 opens bar when chamber vents"],
    ["only the first sentence, at most twelve words", "X", "One two three four five six seven eight nine ten eleven twelve thirteen. Other words here.", "One two three four five six seven eight nine ten eleven twelve"],
  ])("%s", (_, title, text, question) => {
    expect(questionFrom(title, text)).toBe(question);
  });

  it("counts exactly: three usable words are too few, four are enough", () => {
    expect(questionFrom("T", "alpha beta gamma.")).toBeNull();
    expect(questionFrom("T", "alpha beta gamma delta.")).toBe("alpha beta gamma delta");
  });
});

describe("the questions and history files", () => {
  it.each([
    ["a missing file", undefined],
    ["a file that is not JSON", "{oops"],
    ["questions that are not a list", '{"questions": 5}'],
  ])("counts %s as no questions", async (_, text) => {
    if (text !== undefined) files.set(QUESTIONS_PATH, text);
    expect(await readQuestions(ME)).toEqual([]);
  });

  it("skips entries of the wrong shape and reads a hand-written one as the user's", async () => {
    files.set(QUESTIONS_PATH, JSON.stringify({ version: 1, questions: [{ id: "u1", question: "Where is the purge valve?", expect_path: "notes/a.md" }, { id: 7, question: "x" }, { id: "u2" }, "text", { id: "u3", question: "q", source: "robot" }] }));
    expect(await readQuestions(ME)).toEqual([{ id: "u1", machine: null, question: "Where is the purge valve?", expect_nodes: [], expect_path: "notes/a.md", source: "user" }]);
  });

  it("keeps the newest 50 runs: a run added to 50 drops the oldest", async () => {
    const run = (n: number): CheckRun => ({ at: `2026-01-01T00:00:${String(n).padStart(2, "0")}.000Z`, total: 1, top5: 0, top10: 0, results: [{ id: "q", rank: null }] });
    files.set(HISTORY_PATH, JSON.stringify([...Array.from({ length: 50 }, (_, i) => run(49 - i)), { at: 5 }]));
    expect(await readHistory(ME)).toHaveLength(50);
    const history = await addToHistory(ME, run(50));
    expect(history).toHaveLength(50);
    expect(history[0].at).toBe(run(50).at);
    expect(history.at(-1)!.at).toBe(run(1).at);
    expect(files.get(HISTORY_PATH)).toBe(`${JSON.stringify(history, null, 2)}\n`);
    expect(bridge.callsOf("ws_mkdir").map((c) => c.args)).toContainEqual({ args: { path: native(".zelt/eval") } });
    expect(bridge.callsOf("ws_write")[0].args).toMatchObject({ args: { reason: "agent" } });
  });
});

describe("generateTestQuestions", () => {
  it("keeps the user's questions and makes the others from live facts, verified first, evenly spread per machine", async () => {
    const own: TestQuestion = { id: "u1", machine: null, question: "What cools the chamber walls?", expect_nodes: ["n0"], source: "user" };
    files.set(QUESTIONS_PATH, JSON.stringify({ version: 1, questions: [own, { id: "gen-old", machine: null, question: "stale one here", expect_nodes: [], source: "generated" }] }));
    insertDocument(db, { id: "d1", equipment_key: "bw300" });
    const fact = (id: string, opening: string, extra: Record<string, unknown> = {}) =>
      insertNode(db, { id, title: "Chamber", content: `${opening}.${LONG}`, document_id: "d1", confidence: 0.5, ...extra });
    fact("n1", "Turbo pumps spin down within twenty seconds", { verified_by_user: true });
    fact("n2", "Helium leak checks need the foreline closed", { confidence: 0.9 });
    fact("n3", "Wafer lift pins retract before clamping", { confidence: 0.7 });
    fact("n4", "Archived facts never become questions here", { status: "archived" });
    fact("n5", "Merged facts never become questions here", { merged_into: "n1" });
    fact("n6", "Figure captions never become questions here", { node_type: "figure" });
    fact("n7", "Superseded facts never become questions here");
    fact("n8", "Newer fact replaces the superseded one", { supersedes_id: "n7", confidence: 0.1 });
    insertNode(db, { id: "n9", title: "Short", content: "Too short to ask about anything." });
    const questions = await generateTestQuestions(ME);
    expect(questions.map((q) => [q.id, q.question])).toEqual([
      ["u1", "What cools the chamber walls?"],
      ["gen-n1", "Turbo pumps spin down within twenty seconds"],
      ["gen-n2", "Helium leak checks need foreline closed"],
      ["gen-n3", "Wafer lift pins retract before clamping"],
      ["gen-n8", "Newer fact replaces superseded one"],
    ]);
    expect(questions[1]).toEqual({ id: "gen-n1", machine: "bw300", question: "Turbo pumps spin down within twenty seconds", expect_nodes: ["n1"], source: "generated" });
    const written = files.get(QUESTIONS_PATH)!;
    expect(written.endsWith("}\n")).toBe(true);
    expect(JSON.parse(written)).toEqual({ version: 1, questions });
    expect((await generateTestQuestions(ME, 2)).map((q) => q.id)).toEqual(["u1", "gen-n1", "gen-n3"]);
  });

  it("asks from the workspace notes' longer chunks, with the path expected", async () => {
    const chunk = db.prepare("INSERT INTO workspace_chunks (id, org_id, path, chunk_index, heading, text, file_mtime, file_size) VALUES (?, ?, ?, ?, ?, ?, '0', 1)");
    chunk.run(`${ME}|notes/purge.md|0`, ME, "notes/purge.md", 0, "Purge", `Nitrogen purge runs before every vent cycle.${LONG}`);
    chunk.run(`${ME}|notes/s.md|0`, ME, "notes/s.md", 0, "S", "Short chunk.");
    expect(await generateTestQuestions(ME)).toEqual([
      { id: "note-notes/purge.md-0", machine: null, question: "Nitrogen runs before every vent cycle", expect_nodes: [], expect_path: "notes/purge.md", source: "generated" },
    ]);
  });
});

describe("the retrieval check", () => {
  const q = (extra: Partial<TestQuestion>): TestQuestion => ({ id: "q", machine: null, question: "x", expect_nodes: [], source: "user", ...extra });
  const result = (extra: Record<string, unknown>) => ({ tier: "fact", title: "", where: "", excerpt: "", reason: "", ...extra }) as never;

  it.each([
    ["the expected node", q({ expect_nodes: ["n2"] }), [result({ id: "n1" }), result({ id: "n2" })], 2],
    ["a correction of the expected node", q({ expect_nodes: ["n2"] }), [result({ id: "c9", correction_of: "n2" })], 1],
    ["the expected path", q({ expect_path: "notes/a.md" }), [result({ id: "n1" }), result({ id: "n2" }), result({ path: "notes/a.md" })], 3],
    ["the expected text in title or excerpt, any case", q({ expect_text: "Spin-Down" }), [result({ excerpt: "the turbo spin-down time" })], 1],
    ["nothing right", q({ expect_nodes: ["n9"] }), [result({ id: "n1" })], null],
  ])("ranks %s", (_, question, results, rank) => {
    expect(rankOf(question, results)).toBe(rank);
  });

  it("searches each question, reports its progress and puts the run first in the history", async () => {
    insertNode(db, { id: "n1", title: "Turbo pump", content: `Turbo pumps spin down within twenty seconds.${LONG}` });
    files.set(QUESTIONS_PATH, JSON.stringify({ version: 1, questions: [q({ id: "a", question: "turbo spin down", expect_nodes: ["n1"] }), q({ id: "b", question: "helium leak", expect_nodes: ["n7"] })] }));
    const progress: string[] = [];
    const { run, history } = await runRetrievalCheck(ME, (p) => progress.push(p));
    expect(progress).toEqual(["Checking 1 of 2", "Checking 2 of 2"]);
    expect(run).toMatchObject({ total: 2, top5: 1, top10: 1, results: [{ id: "a", rank: 1 }, { id: "b", rank: null }] });
    expect(history).toEqual([run]);
  });
});

describe("the link check", () => {
  beforeEach(() => {
    insertRow(db, "equipment_registry", { id: "r1", org_id: ME, equipment_key: "bw300", display_name: "Line 3 etcher" });
    insertRow(db, "equipment_registry", { id: "r2", org_id: ME, equipment_key: "bw400", display_name: "Line 4 etcher" });
    insertRow(db, "equipment_registry", { id: "r3", org_id: ME, equipment_key: "bw300-gen2", display_name: "Gen 2", parent_key: "bw300" });
    insertDocument(db, { id: "d3", equipment_key: "bw300" });
    insertDocument(db, { id: "d3b", equipment_key: "bw300-gen2" });
    insertDocument(db, { id: "d4", equipment_key: "bw400" });
    insertNode(db, { id: "e1", title: "E-104 vacuum fault", node_type: "error_code", document_id: "d3" });
    insertNode(db, { id: "p1", title: "Turbo pump", node_type: "component", document_id: "d3" });
    insertNode(db, { id: "p2", title: "Turbo pump", node_type: "component", document_id: "d4" });
    insertNode(db, { id: "p3", title: "Gen 2 turbo pump", node_type: "component", document_id: "d3b" });
  });

  it("proposes removing a link between two machines unticked, and ticks a retype the rules are sure of, first", async () => {
    insertLink(db, { id: "cross", source_node_id: "p1", target_node_id: "p2", link_type: "related", origin: "consolidation" });
    insertLink(db, { id: "family", source_node_id: "p1", target_node_id: "p3", link_type: "related", origin: "consolidation" });
    insertLink(db, { id: "part", source_node_id: "e1", target_node_id: "p1", link_type: "part_of", origin: "extraction" });
    insertLink(db, { id: "mine", source_node_id: "e1", target_node_id: "p1", link_type: "contains", origin: "user" });
    expect(await checkLinks(ME)).toEqual([
      { linkId: "part", sourceId: "e1", targetId: "p1", from: "E-104 vacuum fault", to: "Turbo pump", relation: "part_of", now: "related", reverse: false, reason: "an error or a defect is not a part of the machine", suggested: true },
      { linkId: "cross", sourceId: "p1", targetId: "p2", from: "Turbo pump", to: "Turbo pump", relation: "related", now: "none", reverse: false, reason: "it links two different machines (Line 3 etcher and Line 4 etcher)", suggested: false },
    ]);
  });

  it("applies a change through the link correction, as the rule's, with the link check's reason", async () => {
    insertLink(db, { id: "part", source_node_id: "e1", target_node_id: "p1", link_type: "part_of", origin: "extraction" });
    const [change] = await checkLinks(ME);
    const progress: string[] = [];
    expect(await applyLinkChanges(ME, [change], ME, (p) => progress.push(p))).toEqual({ changed: 1, failures: [] });
    expect(progress).toEqual(["Changing 1 of 1"]);
    expect(db.prepare("SELECT source_node_id, target_node_id, link_type, origin, description FROM kb_links").all()).toEqual([
      { source_node_id: "e1", target_node_id: "p1", link_type: "related", origin: "rule", description: "Corrected from part_of: link check: an error or a defect is not a part of the machine" },
    ]);
    expect(bridge.callsOf("versions_snapshot_record")[0].args).toMatchObject({ args: { table: "kb_links", record_id: "part", reason: "user" } });
  });
});

describe("the filing check", () => {
  beforeEach(() => {
    insertRow(db, "equipment_registry", { id: "r1", org_id: ME, equipment_key: "bw300", display_name: "Line 3 etcher" });
    addSlot(db, "bw300", { id: "proc", title: "Process and defects" });
    addSlot(db, "bw300", { id: "contam", title: "Contamination", parent_id: "proc" });
    addSlot(db, "bw300", { id: "vac", title: "Vacuum" });
    insertNode(db, { id: "a", title: "Turbo pump", node_type: "component", spine_slot_id: "contam", metadata: { placed_by_user: true } });
    insertNode(db, { id: "b", title: "Gate valve", node_type: "part", spine_slot_id: "contam" });
    insertNode(db, { id: "c", title: "Foreline", node_type: "component", spine_slot_id: "vac" });
    insertNode(db, { id: "d", title: "Particle rules", node_type: "fact", spine_slot_id: "contam" });
  });

  it("lists hardware filed under a process topic, the user's placements last", async () => {
    expect(await checkFilings(ME)).toEqual([
      { nodeId: "b", title: "Gate valve", nodeType: "part", area: "Process and defects > Contamination", reason: "a hardware part is not a process or defect topic", byUser: false },
      { nodeId: "a", title: "Turbo pump", nodeType: "component", area: "Process and defects > Contamination", reason: "a hardware component is not a process or defect topic", byUser: true },
    ]);
  });

  it("unfiles nodes after keeping each as it was", async () => {
    const progress: string[] = [];
    expect(await unfileNodes(ME, ["a", "b"], (p) => progress.push(p))).toEqual({ unfiled: 2, failures: [] });
    expect(progress).toEqual(["Unfiling 1 of 2", "Unfiling 2 of 2"]);
    expect(db.prepare("SELECT id FROM kb_nodes WHERE spine_slot_id IS NULL ORDER BY id").pluck().all()).toEqual(["a", "b"]);
    expect(bridge.callsOf("versions_snapshot_record").map((c) => (c.args as { args: Record<string, string> }).args)).toEqual([
      expect.objectContaining({ table: "kb_nodes", record_id: "a", reason: "user" }),
      expect.objectContaining({ table: "kb_nodes", record_id: "b", reason: "user" }),
    ]);
  });
});

describe("the failed lookups", () => {
  it("counts the newest 200 per tool, shows the newest 100, and clears the space's", async () => {
    const insert = db.prepare("INSERT INTO lookup_misses (id, org_id, tool, kind, asked, message, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)");
    for (let i = 0; i < 250; i++) insert.run(`m${i}`, ME, i % 5 === 0 ? "search_kb" : "get_kb_node_detail", "miss", `asked ${i}`, null, new Date(Date.UTC(2026, 0, 1) + i * 1000).toISOString());
    insert.run("other", "elsewhere", "search_kb", "empty", "x", null, "2026-02-01T00:00:00.000Z");
    const list = await readLookupMisses(ME);
    expect(list.counts).toEqual([{ tool: "get_kb_node_detail", count: 160 }, { tool: "search_kb", count: 40 }]);
    expect(list.shown).toHaveLength(100);
    expect(list.shown[0].asked).toBe("asked 249");
    await clearLookupMisses(ME);
    expect(db.prepare("SELECT id FROM lookup_misses").pluck().all()).toEqual(["other"]);
  });
});

describe("the calibration", () => {
  const calibration = (confirmed: string | null, hypotheses: { id: string; confidence: number | null }[]) => ({
    at: "2026-01-01T00:00:00.000Z",
    outcome: "confirmed",
    confirmed,
    hypotheses: hypotheses.map((h, i) => ({ ...h, claim: h.id, rank: i + 1 })),
    rankings: [],
  });

  it("puts a confidence of 1.0 in the last bin, and scores every hypothesis wrong when the cause is none", () => {
    const summary = summarizeCalibration([
      { calibration: calibration("H1", [{ id: "H1", confidence: 1 }, { id: "H2", confidence: 0.3 }]), header: {} },
      { calibration: calibration("none", [{ id: "H1", confidence: 0.9 }, { id: "H2", confidence: 0.1 }]), header: {} },
      { calibration: calibration("H1", [{ id: "H1", confidence: 0.5 }]), header: { fix_held: "no" } },
      { calibration: calibration(null, [{ id: "H1", confidence: 0.5 }]), header: {} },
    ]);
    expect(summary.casesWithData).toBe(3);
    expect(summary.cases).toBe(2);
    expect(summary.points).toEqual([
      { confidence: 1, right: true },
      { confidence: 0.3, right: false },
      { confidence: 0.9, right: false },
      { confidence: 0.1, right: false },
    ]);
    expect(summary.bins.map((b) => [b.count, b.shareRight])).toEqual([
      [1, 0],
      [1, 0],
      [0, null],
      [0, null],
      [2, 0.5],
    ]);
  });
});
