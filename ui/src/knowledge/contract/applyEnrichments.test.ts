import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, count, insertDocument, insertNode, insertRow, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { createStatement, parseStatementMeta } from "../statements/statement";
import { applyEnrichments, type Enrichment } from "./applyEnrichments";

let db: Sqlite;
const STAMP = "2026-01-01 00:00:00";
beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  insertRow(db, "equipment_registry", { id: "r1", org_id: ME, equipment_key: "m1", display_name: "M1" });
  insertDocument(db, { id: "manual", equipment_key: "m1" });
  insertDocument(db, { id: "note", equipment_key: "m1", original_name: "Service note.pdf" });
  const anchor = (id: string, node_type: string, title: string, metadata: Record<string, unknown>, document_id = "manual", pages = [3, 5]) =>
    insertNode(db, { id, node_type, title, metadata, document_id, source_page_start: pages[0], source_page_end: pages[1], consolidated_at: STAMP, updated_at: STAMP });
  anchor("align", "procedure", "Stage alignment", { downtime: "2 h" });
  anchor("beam", "specification", "Beam ripple", { value: "5 mV", unit: "mV" });
  anchor("gun", "component", "Electron gun", {}, "note", [10, 12]);
  anchor("lens", "component", "Objective lens", {}, "note", [40, 41]);
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const ANCHORS = ["align", "beam", "gun", "lens"];
const apply = (enrichments: Enrichment[], anchorIds = ANCHORS) =>
  applyEnrichments({ orgId: ME, documentId: "note", enrichments, anchorIds, pages: { start: 9, end: 12 } });
const metadata = (id: string) => JSON.parse(db.prepare("SELECT metadata FROM kb_nodes WHERE id = ?").pluck().get(id) as string);
const notes = () =>
  db.prepare(`SELECT n.title, n.content, n.confidence, n.document_id, n.metadata, l.target_node_id, l.link_type, l.description, l.origin
              FROM kb_nodes n JOIN kb_links l ON l.source_node_id = n.id WHERE n.node_type = 'fact' ORDER BY n.rowid`).all();

describe("applyEnrichments", () => {
  it("fills six of nine procedure fields; the seventh, differing, gives the conflict note", async () => {
    const fill = {
      goal: "Align the stage", steps: ["Vent", "Align"], preconditions: ["Cold"], verification: "Image sharp", effort: "1 h",
      interlocks: ["Door"], downtime: "4 h", performed_by: "Service", hazards: ["Vacuum"],
    };
    expect(await apply([{ node_id: "align", fill }])).toEqual({ fieldsFilled: 6, linksAdded: 0, evidenceNotes: 1, conflicts: 1, statements: [] });
    expect(metadata("align")).toEqual({
      downtime: "2 h", goal: "Align the stage", steps: ["Vent", "Align"], preconditions: ["Cold"], verification: "Image sharp", effort: "1 h", interlocks: ["Door"],
    });
    const text = "Stage alignment: this document states downtime = 4 h, but downtime is already recorded as 2 h.";
    expect(notes()).toEqual([
      { title: text, content: text, confidence: 0.5, document_id: "note", metadata: '{"origin":"enrichment_evidence","anchor":"align"}',
        target_node_id: "align", link_type: "conflicts_with", description: "This document disagrees with a recorded value", origin: "extracted" },
    ]);
    // Consolidation looks at the anchor again.
    expect(db.prepare("SELECT consolidated_at, updated_at <> ? AS changed FROM kb_nodes WHERE id = 'align'").get(STAMP)).toEqual({ consolidated_at: null, changed: 1 });
  });

  it.each([
    ["the same value changes nothing", "5 mV", 0, []],
    ["another value writes the conflict note with both", "10 mV", 1, ["Beam ripple: this document states value = 10 mV, but value is already recorded as 5 mV."]],
  ])("a recorded 5 mV: %s", async (_story, value, conflicts, texts) => {
    expect(await apply([{ node_id: "beam", fill: { value } }])).toMatchObject({ fieldsFilled: 0, conflicts });
    expect(notes().map((n: any) => n.content)).toEqual(texts);
    expect(db.prepare("SELECT consolidated_at FROM kb_nodes WHERE id = 'beam'").pluck().get()).toBe(STAMP);
  });

  it("lists are compared sorted", async () => {
    db.prepare("UPDATE kb_nodes SET metadata = ? WHERE id = 'gun'").run(JSON.stringify({ interfaces: ["lens", "column"] }));
    expect(await apply([{ node_id: "gun", fill: { interfaces: ["column", "lens"] } }])).toMatchObject({ conflicts: 0 });
  });

  it.each([
    ["an anchor of another document", "align", false],
    ["an anchor of this document on the batch's pages", "gun", true],
    ["an anchor of this document on other pages", "lens", false],
  ])("applicability is filled only for %s", async (_story, id, filled) => {
    await apply([{ node_id: id, fill: { valid_for: { software_from: "4.2" } } }]);
    expect(metadata(id).valid_software_from).toBe(filled ? "4.2" : undefined);
  });

  it("ignores enrichments of nodes not sent as anchors, repeats, and those past the first twelve", async () => {
    const result = await apply(
      [
        { node_id: "gun", fill: { function: "emits" } },
        { node_id: "gun", fill: { location: "top" } },
        { node_id: "lens", fill: { function: "focuses" } },
        ...Array.from({ length: 10 }, () => ({ node_id: "nobody", fill: { function: "x" } })),
        { node_id: "align", fill: { goal: "late" } },
      ],
      ["gun", "align"],
    );
    expect(result.fieldsFilled).toBe(1);
    expect(metadata("gun")).toEqual({ function: "emits" });
    expect(metadata("lens")).toEqual({});
    expect(metadata("align")).toEqual({ downtime: "2 h" });
  });

  it("writes links between anchors through the rules, at most five", async () => {
    const link = (source_id: string, target_id: string, link_type = "connects_to") => ({ source_id, target_id, link_type, description: "d" });
    const result = await apply([
      { node_id: "gun", links: [link("gun", "lens"), link("gun", "gun"), link("gun", "outsider"), link("gun", "lens", "glued_to"), link("gun", "beam", "supplies")] },
      { node_id: "lens", links: [link("lens", "align", "requires"), link("lens", "beam", "controls"), link("lens", "gun", "supplies"), link("beam", "align", "related")] },
    ]);
    expect(result.linksAdded).toBe(5);
    expect(db.prepare("SELECT source_node_id || '>' || link_type || '>' || target_node_id FROM kb_links ORDER BY rowid").pluck().all()).toEqual([
      "gun>connects_to>lens", "gun>supplies>beam", "lens>requires>align", "lens>controls>beam", "lens>supplies>gun",
    ]);
  });

  it("attaches an observation as an evidence note, within the note budget", async () => {
    const result = await apply([
      { node_id: "gun", evidence: "  The gun is replaced every 2000 h.  " },
      { node_id: "lens", evidence: "too short" },
    ]);
    expect(result).toMatchObject({ evidenceNotes: 1, conflicts: 0 });
    expect(notes()).toEqual([
      expect.objectContaining({ content: "The gun is replaced every 2000 h.", confidence: 0.7, target_node_id: "gun", link_type: "references", description: "Observation from this document" }),
    ]);
  });

  it("writes at most eight evidence notes in one call", async () => {
    const ids = Array.from({ length: 10 }, (_, i) => `part${i}`);
    for (const id of ids) insertNode(db, { id, node_type: "component", document_id: "note" });
    const result = await apply(ids.map((id) => ({ node_id: id, evidence: `${id} is checked yearly.` })), ids);
    expect(result.evidenceNotes).toBe(8);
    expect(count(db, "SELECT count(*) FROM kb_nodes WHERE json_extract(metadata, '$.origin') = 'enrichment_evidence'")).toBe(8);
  });

  it("an expert statement takes only a verdict, with its note", async () => {
    const said = await createStatement(ME, { person: "Ana", stated_on: "2024", claim: "Ripple never exceeds 5 mV.", context: "", confidence: "medium" }, "m1");
    const result = await apply(
      [{ node_id: said, verdict: "contradicts", evidence: "Ripple reached 10 mV on unit 7.", fill: { person: "x" }, links: [{ source_id: said, target_id: "gun", link_type: "related" }] }],
      [...ANCHORS, said],
    );
    expect(result).toEqual({ fieldsFilled: 0, linksAdded: 0, evidenceNotes: 1, conflicts: 1, statements: [{ id: said, title: "Ripple never exceeds 5 mV.", verdict: "contradicts" }] });
    expect(notes()).toEqual([
      expect.objectContaining({ target_node_id: said, link_type: "contradicts", description: "This document contradicts the expert statement", confidence: 0.5 }),
    ]);
    const meta = parseStatementMeta(db.prepare("SELECT metadata FROM kb_nodes WHERE id = ?").pluck().get(said));
    expect(meta).toMatchObject({ status: "contradicted", evidence: [expect.objectContaining({ document: "Service note.pdf", verdict: "contradicts" })] });
  });

  it("a failure on one anchor is logged and the next is taken", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    db.exec("CREATE TRIGGER no_gun BEFORE UPDATE ON kb_nodes WHEN old.id = 'gun' BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const result = await apply([{ node_id: "gun", fill: { function: "emits" } }, { node_id: "lens", fill: { function: "focuses" } }]);
    expect(result.fieldsFilled).toBe(1);
    expect(warn).toHaveBeenCalledWith("[enrichment] apply failed for one anchor (non-fatal)", "Database error: locked");
    expect(count(db, "SELECT count(*) FROM kb_nodes WHERE json_extract(metadata, '$.function') = 'focuses'")).toBe(1);
  });
});
