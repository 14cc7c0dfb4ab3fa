import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { addMe, insertLink, insertNode, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { CASES, seedRetrievalSpace } from "../../testing/retrievalFixture";
import { encodeCursor } from "./cursor";
import { searchKnowledgeForMaterials } from "./knowledgeForMaterials";
import { searchMaterials } from "./searchMaterials";

let db: Database;
let bridge: FakeBridge;
const NOTE = { path: "notes/stage-drift.md", heading: "Drift log", excerpt: "Drift after the chiller service", reason: 'words and meaning in "Drift log"', score: 0.8 };

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  seedRetrievalSpace(db);
  signIn();
  bridge.on("ai_embed", ({ args }: { args: { texts: string[] } }) => ({ embeddings: args.texts.map(() => Array(384).fill(0.1)) }));
  bridge.on("vector_search", () => [{ id: "n-lesson" }, { id: "n-drift" }, { id: "n-pump" }]);
  bridge.on("workspace_search", () => [NOTE]);
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const brief = (results: { tier: string; title: string }[]) => results.map((r) => `${r.tier}: ${r.title}`);

describe("searchMaterials", () => {
  it("fuses knowledge of every tier, notes and concluded cases into one ranked list", async () => {
    const found = await searchMaterials(ME, "stage drift", { limit: 25 });
    expect(brief(found.results)).toEqual([
      "documented: Stage drift",
      "note: Drift log",
      "case: Stage drift at night",
      "documented: Stage drift",
      "expert: Stage drift is always the chiller",
      "lesson: Check the chiller flow before recalibrating the stage",
      "taught: Turbo pump",
    ]);
    expect(found).toMatchObject({ total: 7, next_cursor: null });
    expect(found.results[0]).toEqual({
      tier: "documented",
      title: "Stage drift",
      where: "BW300 Service Manual.pdf p.12",
      excerpt: "Stage drift: as the manual describes it.",
      reason: "its words match in the title",
      id: "n-drift",
      document: "BW300 Service Manual.pdf",
      pages: [12, 12],
    });
    expect(found.results[4].where).toBe("Expert: Ana (service lead), 2024-03, on bw300");
    expect(found.results[6].reason).toBe("similar in meaning");
    expect(found.results[2]).toMatchObject({ where: "concluded, confirmed", excerpt: "The chiller setpoint drifted at night; recalibrated the chiller.", id: CASES.resolved });
    expect(found.results[1]).toMatchObject({ where: NOTE.path, path: NOTE.path, reason: NOTE.reason });
    expect(bridge.callsOf("workspace_search")[0].args).toEqual({ args: { org_id: ME, query: "stage drift", limit: 40, offset: 0 } });
  });

  it("keeps to one tier, and to the documents or notes a filter names", async () => {
    expect(brief((await searchMaterials(ME, "stage drift", { tier: "note" })).results)).toEqual(["note: Drift log"]);
    expect(brief((await searchMaterials(ME, "stage drift", { tier: "expert" })).results)).toEqual(["expert: Stage drift is always the chiller"]);
    const manual = await searchMaterials(ME, "stage drift", { document: "SERVICE manual", limit: 25 });
    expect(manual.results.map((r) => r.document)).toEqual(["BW300 Service Manual.pdf", "BW300 Service Manual.pdf"]);
    const notes = await searchMaterials(ME, "stage drift", { document: "notes/", limit: 25 });
    expect(brief(notes.results)).toEqual(["note: Drift log"]);
  });

  it("pages with a cursor made for this query, and a cursor of another query starts again", async () => {
    const first = await searchMaterials(ME, "stage drift", { limit: 3 });
    expect(first.next_cursor).toBe(encodeCursor(3, "stage drift"));
    const second = await searchMaterials(ME, "stage drift", { limit: 3, cursor: first.next_cursor! });
    expect(brief(second.results)).toEqual(["documented: Stage drift", "expert: Stage drift is always the chiller", "lesson: Check the chiller flow before recalibrating the stage"]);
    const last = await searchMaterials(ME, "stage drift", { limit: 3, cursor: second.next_cursor! });
    expect(last).toMatchObject({ next_cursor: null, total: 7 });
    expect(last.results).toHaveLength(1);
    const other = await searchMaterials(ME, "stage drift", { limit: 3, cursor: encodeCursor(3, "vacuum") });
    expect(other.results).toEqual(first.results);
  });

  it("clamps the page to 1 to 25 results, 8 by default", async () => {
    expect((await searchMaterials(ME, "stage drift")).results).toHaveLength(7);
    expect((await searchMaterials(ME, "stage drift", { limit: 0 })).results).toHaveLength(1);
  });

  it("lists what does not apply to the case's generation last, with its note", async () => {
    db.prepare("UPDATE kb_nodes SET metadata = ? WHERE id = 'n-drift'").run(JSON.stringify({ valid_generations: ["Gen C"] }));
    const found = await searchMaterials(ME, "stage drift", { limit: 25, scope: { generation: "Gen B", software: null } });
    const last = found.results[found.results.length - 1];
    expect(last).toMatchObject({ id: "n-drift", applies: "does_not_apply", valid_for: "DOES NOT APPLY to this case: only for generation Gen C, and this case is generation Gen B" });
  });

  it("counts a source that fails as having found nothing", async () => {
    bridge.on("workspace_search", () => {
      throw "Invalid account";
    });
    bridge.on("ai_embed", () => {
      throw "AI error: no model";
    });
    const found = await searchMaterials(ME, "stage drift", { limit: 25 });
    expect(brief(found.results)).toEqual(["documented: Stage drift", "case: Stage drift at night", "documented: Stage drift", "expert: Stage drift is always the chiller"]);
  });
});

describe("searchKnowledgeForMaterials", () => {
  it("puts the node that corrects a listed node in its place, without the old node's pages", async () => {
    insertNode(db, { id: "n-thermal", node_type: "fact", title: "Thermal expansion of the table", content: "Corrected.", status: "approved" });
    insertLink(db, { id: "l-sup", source_node_id: "n-thermal", target_node_id: "n-drift", link_type: "supersedes" });
    bridge.on("vector_search", () => []);
    const nodes = await searchKnowledgeForMaterials(ME, "stage drift", 10);
    expect(nodes[0]).toMatchObject({ id: "n-thermal", correction_of: "n-drift", page_start: null, page_end: null, section: null, document: null });
    expect(nodes.some((n) => n.id === "n-drift")).toBe(false);
  });

  it("drops a corrected node whose correction is listed already, and follows corrections of corrections", async () => {
    insertNode(db, { id: "n-drift-v2", node_type: "defect_class", title: "Stage drift, corrected", content: "Corrected.", status: "approved" });
    insertLink(db, { id: "l-sup", source_node_id: "n-drift-v2", target_node_id: "n-drift", link_type: "supersedes" });
    insertNode(db, { id: "n-px-v2", node_type: "fact", title: "Phoenix table creep", content: "Corrected.", status: "approved" });
    insertNode(db, { id: "n-px-v3", node_type: "fact", title: "Phoenix table creep, measured", content: "Corrected again.", status: "approved" });
    insertLink(db, { id: "l-sup2", source_node_id: "n-px-v2", target_node_id: "n-px-drift", link_type: "supersedes" });
    insertLink(db, { id: "l-sup3", source_node_id: "n-px-v3", target_node_id: "n-px-v2", link_type: "supersedes" });
    bridge.on("vector_search", () => []);
    const nodes = await searchKnowledgeForMaterials(ME, "stage drift", 10);
    expect(nodes.map((n) => [n.id, n.correction_of ?? null])).toEqual([
      ["n-px-v3", "n-px-v2"],
      ["n-drift-v2", null],
      ["n-said", null],
    ]);
  });

  it("fills from the vector index only up to the limit, with nodes not listed yet", async () => {
    const nodes = await searchKnowledgeForMaterials(ME, "stage drift", 4);
    expect(nodes.map((n) => n.id)).toEqual(["n-drift", "n-px-drift", "n-said", "n-lesson"]);
  });
});
