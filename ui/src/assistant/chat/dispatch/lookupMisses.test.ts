import { beforeEach, describe, expect, it } from "vitest";
import type { Database } from "better-sqlite3";

import { addMe, addSpace, count, insertRow, ME, signIn, TEAM } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { toolFailure, toolSuccess } from "../../tools/results";
import { askedOf, LOOKUP_MISSES_KEPT, recordLookupMiss } from "./lookupMisses";

let db: Database;
beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
});

const rows = () => db.prepare("SELECT tool, asked, kind, message FROM lookup_misses ORDER BY rowid").all();

describe("recordLookupMiss", () => {
  it("records only close names as a miss, an empty workspace search as empty, and a failed read by its words", async () => {
    const close = [
      { title: "Chiller flow", match: 'closest; nothing is named "chiler"' },
      { title: "Chiller", match: 'closest; nothing is named "chiler"' },
    ];
    await recordLookupMiss(ME, "get_kb_node_detail", { title: "chiler" }, toolSuccess("get_kb_node_detail", close));
    await recordLookupMiss(ME, "get_kb_node_detail", { title: "Chiller" }, toolSuccess("get_kb_node_detail", [{ title: "Chiller", match: "exact" }]));
    await recordLookupMiss(ME, "search_workspace", { query: "o-ring" }, toolSuccess("search_workspace", { count: 0, results: "No matches." }));
    await recordLookupMiss(ME, "search_workspace", { query: "seal" }, toolSuccess("search_workspace", { count: 2 }));
    await recordLookupMiss(ME, "get_document_map", { document: "gone.pdf" }, toolFailure("get_document_map", "No document matches gone.pdf"));
    await recordLookupMiss(ME, "search_kb", { query: "x" }, toolFailure("search_kb", "database is locked"));
    await recordLookupMiss(ME, "find_path", { from: "Chiller", to: "Stage drift" }, toolSuccess("find_path", { path: null, note: "No path." }));
    expect(rows()).toEqual([
      { tool: "get_kb_node_detail", asked: "chiler", kind: "miss", message: "only close names: Chiller flow; Chiller" },
      { tool: "search_workspace", asked: "o-ring", kind: "empty", message: "" },
      { tool: "get_document_map", asked: "gone.pdf", kind: "miss", message: "No document matches gone.pdf" },
      { tool: "search_kb", asked: "x", kind: "error", message: "database is locked" },
      { tool: "find_path", asked: "Chiller->Stage drift", kind: "empty", message: "No path." },
    ]);
  });

  it("does not record a gate refusal that asks for the mechanism map, nor tools that look nothing up", async () => {
    await recordLookupMiss(ME, "search_materials", { query: "drift" }, toolFailure("search_materials", "Call map_mechanisms first: not found yet"));
    await recordLookupMiss(ME, "write_workspace_file", { path: "a.md" }, toolFailure("write_workspace_file", "not found"));
    expect(rows()).toEqual([]);
  });

  it("keeps the newest 1,000 rows of each space", async () => {
    addSpace(db, TEAM);
    const insert = db.prepare("INSERT INTO lookup_misses (id, org_id, tool, asked, kind, created_at) VALUES (?, ?, 'search_kb', ?, 'empty', ?)");
    for (let i = 0; i < LOOKUP_MISSES_KEPT; i++) insert.run(`old-${i}`, ME, `q${i}`, `2020-01-01T00:00:${String(i % 60).padStart(2, "0")}.000Z`);
    insertRow(db, "lookup_misses", { id: "team-1", org_id: TEAM, tool: "search_kb", asked: "t", kind: "empty", created_at: "2019-01-01T00:00:00.000Z" });
    await recordLookupMiss(ME, "search_kb", { query: "newest" }, toolSuccess("search_kb", []));
    expect(count(db, "SELECT COUNT(*) FROM lookup_misses WHERE org_id = ?", ME)).toBe(LOOKUP_MISSES_KEPT);
    expect(count(db, "SELECT COUNT(*) FROM lookup_misses WHERE asked = 'newest'")).toBe(1);
    expect(count(db, "SELECT COUNT(*) FROM lookup_misses WHERE org_id = ?", TEAM)).toBe(1);
  });

  it("says what was asked, cut to 200 characters", () => {
    expect(askedOf({ from_entity: "A", to_entity: "B" })).toBe("A->B");
    expect(askedOf({ limit: 3, area: "vacuum" })).toBe("vacuum");
    expect(askedOf({ limit: 3 })).toBe('{"limit":3}');
    expect(askedOf({ query: "q".repeat(300) })).toHaveLength(200);
  });
});
