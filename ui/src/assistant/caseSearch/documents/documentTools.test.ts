// The document and index reads as the assistant calls them: finding the
// document a name means, its map, a page range with its stored knowledge,
// and the machine's index areas and overview.
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { insertDocument, insertNode, insertRow, ME, signOut } from "../../../test/fixtures";
import type { CaseBench } from "../../cases/testing/caseBench";
import { openRetrievalBench } from "../../testing/retrievalBench";
import { BW, DOCS, PX } from "../../testing/retrievalFixture";
import { statementReport } from "./documentTools";
import { findDocument, wordsPattern } from "./findDocument";

let bench: CaseBench;
let db: Database;

beforeEach(() => {
  bench = openRetrievalBench();
  db = bench.db;
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

describe("finding a document", () => {
  it.each([
    [DOCS.schematic, DOCS.schematic],
    ["service manual", DOCS.manual],
    ["bw300-service_manual.PDF", DOCS.manual],
    ["Phoenix 9", DOCS.datasheet],
    ["no such thing", null],
  ])("%j finds %s", async (text, id) => {
    expect((await findDocument(ME, text))?.id ?? null).toBe(id);
  });

  it("reads % and _ in a name as themselves, and words apart as a pattern that is bound", async () => {
    // Listed first: unescaped, "100%_" would match it.
    insertDocument(db, { id: "d-a-plain", original_name: "Yield 1000 final.pdf" });
    insertDocument(db, { id: "d-pct", original_name: "Yield 100%_final.pdf" });
    expect((await findDocument(ME, "100%_"))?.id).toBe("d-pct");
    expect(wordsPattern("BW300 Service-Manual (v2).pdf")).toBe("%BW300%Service%Manual%v2%");
    const statements = bench.bridge.callsOf("db_execute").map((c) => (c.args as { args: { sql: string } }).args.sql);
    expect(statements.every((sql) => !sql.includes("100%") && !sql.includes("Service"))).toBe(true);
  });
});

describe("get_document_map", () => {
  it("answers the sections, the identity and how far the document was read", async () => {
    expect(await bench.ok("get_document_map", { document: "BW300 Service Manual.pdf" })).toEqual({
      document_id: DOCS.manual,
      name: "BW300 Service Manual.pdf",
      doc_kind: "manual",
      page_count: 120,
      extraction_state: "partial",
      reading: "5 of 120 pages read in depth",
      sections: [
        { title: "Stage calibration", page_start: 10, page_end: 14, kind: "procedure" },
        { title: "Error codes", page_start: 40, page_end: 55, kind: "error_codes" },
        { title: "Vacuum system", page_start: 60, page_end: 80, kind: "theory" },
      ],
      identity: { vendor: "Zelt Test", model: "BW300" },
      deep_read_ranges: [[10, 14]],
    });
  });

  it("says when there is no structure map, and when nothing matches", async () => {
    insertDocument(db, { id: "d-bare", original_name: "Loose notes.pdf" });
    expect(await bench.ok("get_document_map", { document: "loose notes" })).toMatchObject({
      sections: [],
      identity: null,
      note: "structure map unavailable for this document; use read_document_region with explicit page numbers",
    });
    expect(await bench.refusal("get_document_map", { document: "Calibration guide" })).toBe(
      'No document matching "Calibration guide". Check the Uploaded Documents list in your context and retry with the exact filename.',
    );
  });
});

describe("read_document_region", () => {
  it.each([
    [{ page_start: 10, page_end: 70 }, "Range too large: read at most 60 pages per call; use get_document_map to target a section."],
    [{ page_start: 14, page_end: 10 }, "page_end (10) is before page_start (14); swap them or pick the range from get_document_map"],
    [{ page_start: 2.5, page_end: 3 }, "page_start and page_end must be positive integers (got page_start=2.5, page_end=3)"],
    [{ page_start: 0, page_end: 3 }, "page_start and page_end must be positive integers (got page_start=0, page_end=3)"],
  ])("refuses %j", async (pages, message) => {
    expect(await bench.refusal("read_document_region", { document: "service manual", ...pages })).toBe(message);
    expect(bench.bridge.callsOf("doc_read_units")).toEqual([]);
  });

  it("answers a range read already from the stored knowledge of its pages", async () => {
    const answer = await bench.ok("read_document_region", { document: "service manual", page_start: 10, page_end: 12 });
    expect(answer).toEqual({
      document: "BW300 Service Manual.pdf",
      pages: [10, 12],
      cached: true,
      expert_statements: [],
      nodes: [
        { title: "Stage encoder", node_type: "component", content: "Stage encoder: as the manual describes it.", confidence: 0.8, source_page_start: 11, source_page_end: 11 },
        { title: "Stage drift", node_type: "defect_class", content: "Stage drift: as the manual describes it.", confidence: 0.8, source_page_start: 12, source_page_end: 12 },
      ],
    });
    expect(await bench.refusal("read_document_region", { document: "calibration guide", page_start: 1, page_end: 2 })).toBe('No document matching "calibration guide"');
  });

  it("lists the first 30 nodes of a range and says how many more there are", async () => {
    for (let i = 0; i < 33; i++) insertNode(db, { id: `n-p${i}`, title: `Parameter ${i}`, document_id: DOCS.manual, source_page_start: 13, status: "approved" });
    const answer = await bench.ok("read_document_region", { document: "service manual", page_start: 13, page_end: 14 });
    expect(answer.nodes).toHaveLength(30);
    expect(answer.note).toBe("5 more nodes in this range; use search_materials to target them.");
  });

  it("reports what the pages said about expert statements", () => {
    expect(statementReport([{ title: "Pumps fail in winter", verdict: "confirms" }])).toEqual({ expert_statements: ['confirms: "Pumps fail in winter"'] });
    expect(statementReport([
      { title: "Pumps fail in winter", verdict: "contradicts" },
      { title: "x".repeat(120), verdict: "contradicts" },
    ])).toEqual({
      expert_statements: ['contradicts: "Pumps fail in winter"', `contradicts: "${"x".repeat(100)}"`],
      statements_note:
        "These pages contradict 2 expert statements. Tell the user: they decide under Settings, Knowledge quality, whether to keep the statement or retire it.",
    });
    expect(statementReport([{ title: "A", verdict: "contradicts" }]).statements_note).toMatch(/^These pages contradict an expert statement\. /);
  });
});

describe("get_index_area", () => {
  const indexRow = (machine: string, key: string, title: string, content: string, extra: Record<string, unknown> = {}) =>
    insertRow(db, "knowledge_indexes", {
      id: `ix-${machine}-${key}`,
      org_id: ME,
      equipment_key: machine,
      index_key: key,
      parent_key: key === "root" ? null : "root",
      title,
      display_name: key === "root" ? title : "",
      content_md: content,
      ...extra,
    });

  beforeEach(() => {
    indexRow(BW, "root", "Beamwriter 300", "# Beamwriter 300\n\n## Sub-indexes\n- [[index:vacuum-system]] Vacuum system");
    indexRow(BW, "area:vacuum-system", "Vacuum system", "## Vacuum system\nPump-down to 1e-6 mbar.", { stale: 1 });
    indexRow(PX, "root", "Phoenix 9", "# Phoenix 9");
  });

  it("answers an area of the machine named, marked when it may lag", async () => {
    expect(await bench.ok("get_index_area", { area_slug: "vacuum-system", equipment_key: "Beamwriter" })).toEqual({
      machine: BW,
      area: "vacuum-system",
      title: "Vacuum system",
      content_md: "## Vacuum system\nPump-down to 1e-6 mbar.",
      note: "This area may lag the newest document until its next update.",
    });
  });

  it("answers the overview for root, and for overview on a machine without such an area", async () => {
    for (const slug of ["ROOT", "overview"]) {
      const answer = await bench.ok("get_index_area", { area_slug: slug, equipment_key: PX });
      expect(answer).toMatchObject({ machine: PX, area: "overview", title: "Phoenix 9" });
      expect(answer.content_md).toContain("# Phoenix 9");
    }
  });

  it("asks for the machine when two have indexes, and lists the areas when the slug names none", async () => {
    expect(await bench.refusal("get_index_area", { area_slug: "vacuum-system" })).toBe("Multiple machines have indexes; pass equipment_key. Machines: bw300, px9");
    expect(await bench.refusal("get_index_area", { area_slug: "x", equipment_key: "e" })).toBe(
      'No single machine matches "e". Machines with indexes: bw300 (Beamwriter 300), px9 (Phoenix 9)',
    );
    expect(await bench.refusal("get_index_area", { area_slug: "optics", equipment_key: BW })).toBe('No area "optics" for bw300. Available areas: vacuum-system');
    expect(await bench.refusal("get_index_area", { area_slug: "optics", equipment_key: PX })).toBe('No area "optics" for px9. Available areas: (none yet)');
  });
});
