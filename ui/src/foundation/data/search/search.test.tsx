// The knowledge search: rank fusion as a pure table, then the whole search
// over the native full-text index with the two AI commands stubbed.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { renderHook, waitFor } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { addMe, addSpace, insertNode, ME, signIn, signOut, TEAM } from "../../../test/fixtures";
import { installSqlBridge, sentStatements } from "../../../test/nativeDb";
import type { FakeBridge } from "../../native/fakeBridge";
import { uninstallFakeBridge } from "../../native/fakeBridge";
import { makeQueryClient } from "../cache/queryClient";
import { fuseByRank, type KnowledgeHit } from "./fusion";
import { searchKnowledge } from "./searchKnowledge";
import { looksLikeCode, useKnowledgeSearch } from "./useKnowledgeSearch";

const hit = (id: string, source: "fts" | "vector", score: number): KnowledgeHit => ({
  id,
  title: id,
  content: "",
  node_type: "fact",
  document_id: null,
  ontology_node_id: null,
  source_section: null,
  score,
  source,
});
// "a:0.9,b:0.5": the hits in order with their relevance in that search.
const list = (hits: string, source: "fts" | "vector") =>
  hits ? hits.split(",").map((h) => hit(h.split(":")[0], source, Number(h.split(":")[1]))) : [];

describe("fusing the two searches", () => {
  it.each([
    ["a:1,b:0.4", "", [["a", 1, "fts"], ["b", 0.4, "fts"]]],
    ["", "a:0.7,b:0.6", [["a", 0.7, "vector"], ["b", 0.6, "vector"]]],
    ["a:1", "a:0.6", [["a", 1, "both"]]],
    ["a:1,b:0.5", "b:0.8,c:0.7", [["b", 0.8, "both"], ["a", 1, "fts"], ["c", 0.7, "vector"]]],
    ["a:1,b:0.9,c:0.8", "c:0.9", [["c", 0.9, "both"], ["a", 1, "fts"], ["b", 0.9, "fts"]]],
    // Two hits that match alike read alike, whatever their places.
    ["a:1,b:1", "", [["a", 1, "fts"], ["b", 1, "fts"]]],
  ])("full text [%s] with meaning [%s]", (fts, vector, expected) => {
    const fused = fuseByRank(list(fts, "fts"), list(vector, "vector"));
    expect(fused.map((h) => [h.id, h.score, h.source])).toEqual(expected);
  });

  it("gives a hit the same score with and without the meaning search", () => {
    const words = list("pump:1,seal:0.6", "fts");
    const alone = fuseByRank(words, []);
    const withMeaning = fuseByRank(words, list("other:0.5,seal:0.4", "vector"));
    for (const id of ["pump", "seal"])
      expect(withMeaning.find((h) => h.id === id)!.score).toBe(alone.find((h) => h.id === id)!.score);
  });
});

describe("searchKnowledge and useKnowledgeSearch", () => {
  let db: Sqlite;
  let bridge: FakeBridge;
  let client: QueryClient;
  const embedding = Array.from({ length: 384 }, (_, i) => (i % 7) / 7);
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;

  beforeEach(() => {
    ({ db, bridge } = installSqlBridge());
    client = makeQueryClient();
    addMe(db);
    addSpace(db, TEAM);
    signIn();
    insertNode(db, { id: "pump", title: "Coolant pump", content: "The coolant pump fails with ERR-1042 when dry.", node_type: "component", status: "approved" });
    insertNode(db, { id: "pump-proc", title: "Replacing the pump seal", content: "Drain the coolant first.", node_type: "procedure" });
    insertNode(db, { id: "archived", title: "Old coolant pump", content: "pump", status: "archived" });
    insertNode(db, { id: "team", org_id: TEAM, title: "Team coolant pump", content: "pump" });
    insertNode(db, { id: "code-title", title: "ERR-1042 dry running", content: "Stop the pump." });
    insertNode(db, { id: "code-long-title", title: "Alarm ERR-1042 and what it means for the line", content: "" });
    bridge.on("ai_embed", () => ({ embeddings: [embedding] }));
    bridge.on("vector_search", () => [
      { id: "vec-only", title: "Seal wear", content: "", node_type: "fact", document_id: null, ontology_node_id: null, source_section: null, score: 0.7 },
      { id: "pump", title: "Coolant pump", content: "", node_type: "component", document_id: null, ontology_node_id: null, source_section: null, score: 0.6 },
    ]);
  });
  afterEach(() => {
    client.clear();
    uninstallFakeBridge();
    signOut();
    vi.restoreAllMocks();
  });

  it("fuses full-text hits of the current space (archived left out) with the vector hits", async () => {
    const hits = await searchKnowledge("coolant pump");
    expect(hits.map((h) => [h.id, h.source])).toEqual([
      ["pump", "both"],
      ["vec-only", "vector"],
      ["pump-proc", "fts"],
    ]);
    expect(hits[0].score).toBe(1);
    expect(bridge.callsOf("ai_embed")[0].args).toEqual({ args: { texts: ["coolant pump"] } });
    expect(bridge.callsOf("vector_search")[0].args).toEqual({ args: { query_embedding: embedding, limit: 20, org_id: ME } });
  });

  it("scores full-text hits by rank against the strongest, and runs both searches at once", async () => {
    let answerEmbedding!: () => void;
    bridge.on("ai_embed", () => new Promise((resolve) => (answerEmbedding = () => resolve({ embeddings: [[]] }))));
    const searching = searchKnowledge("pump");
    await vi.waitFor(() => expect(bridge.callsOf("db_execute").length).toBeGreaterThan(0));
    answerEmbedding();
    const hits = await searching;
    expect(bridge.callsOf("vector_search")).toEqual([]);
    expect(hits.every((h) => h.source === "fts")).toBe(true);
    expect(hits.map((h) => h.id).sort()).toEqual(["code-title", "pump", "pump-proc"]);
    const rows = db
      .prepare("SELECT n.id, kb_nodes_fts.rank FROM kb_nodes_fts JOIN kb_nodes n ON n.rowid = kb_nodes_fts.rowid WHERE kb_nodes_fts MATCH '\"pump\"*' AND n.status != 'archived' AND n.org_id = ?")
      .raw(true)
      .all(ME) as [string, number][];
    const strongest = Math.max(...rows.map((r) => Math.abs(r[1])));
    const ftsOnly = (await import("./searchKnowledge")).fullTextHits;
    const scored = await ftsOnly("pump", 20, ME);
    for (const h of scored) expect(h.score).toBeCloseTo(Math.abs(rows.find((r) => r[0] === h.id)![1]) / strongest, 12);
  });

  it("a vector failure is logged and the full-text hits still come back", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("vector_search", () => {
      throw "AI error: the index is not ready";
    });
    const hits = await searchKnowledge("seal");
    expect(hits.map((h) => h.id)).toEqual(["pump-proc"]);
    expect(warn).toHaveBeenCalledWith("[Zelt Search] vector search unavailable:", "AI error: the index is not ready");
  });

  it("a full-text failure is logged and the vector hits still come back", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    bridge.on("db_execute", () => {
      throw "Database error: no such table: kb_nodes_fts";
    });
    const hits = await searchKnowledge("seal");
    expect(hits.map((h) => h.id)).toEqual(["vec-only", "pump"]);
    expect(warn).toHaveBeenCalledWith("[Zelt Search] FTS search failed:", "Database error: no such table: kb_nodes_fts");
  });

  it("keeps only the given node types, then cuts to the limit", async () => {
    expect((await searchKnowledge("coolant pump", 20, ["procedure", "fact"])).map((h) => h.id)).toEqual(["vec-only", "pump-proc"]);
    // Each search asks for one hit: "pump" and "vec-only" tie, the filter takes the second.
    expect((await searchKnowledge("coolant pump", 1, ["fact"])).map((h) => h.id)).toEqual(["vec-only"]);
  });

  it.each([
    ["ERR-1042", true],
    ["err-1042", true],
    [" AB-123 ", true],
    ["ABCD-99999", true],
    ["E-1", false],
    ["E-1042", false],
    ["ERR-10", false],
    ["ABCDE-123", false],
    ["ERR 1042", false],
  ])("%j reads as a code: %s", (text, code) => {
    expect(looksLikeCode(text)).toBe(code);
  });

  it("a code is looked up literally: title matches first, then shorter titles, no embedding asked", async () => {
    const { result } = renderHook(() => useKnowledgeSearch("err-1042"), { wrapper });
    await waitFor(() => expect(result.current.data).toBeDefined());
    expect(result.current.data!.map((h) => [h.id, h.score, h.source])).toEqual([
      ["code-title", 1, "fts"],
      ["code-long-title", 1, "fts"],
      ["pump", 1, "fts"],
    ]);
    expect(bridge.callsOf("ai_embed")).toEqual([]);
    expect(sentStatements(bridge)[0].params).toContain("%ERR-1042%");
  });

  it("other text goes to the hybrid search; blank text asks nothing", async () => {
    const { result } = renderHook(() => useKnowledgeSearch("E-1"), { wrapper });
    await waitFor(() => expect(result.current.isSuccess).toBe(true));
    expect(bridge.callsOf("ai_embed")).toHaveLength(1);
    expect(bridge.callsOf("vector_search")[0].args).toMatchObject({ args: { limit: 100 } });
    const calls = bridge.calls.length;
    renderHook(() => useKnowledgeSearch("   "), { wrapper });
    await new Promise((r) => setTimeout(r, 20));
    expect(bridge.calls.length).toBe(calls);
    expect(client.getQueryCache().find({ queryKey: ["search", ME, "E-1", null] })).toBeDefined();
  });
});
