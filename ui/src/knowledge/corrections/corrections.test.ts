import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../foundation/native/fakeBridge";
import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, insertDocument, insertLink, insertNode, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { procedureStem, procedureWords, searchKnowledgeNodes } from "./index";

describe("procedureWords", () => {
  it.each([
    ["replacements", "replac"],
    ["calibrations", "calibrat"],
    ["adjustment", "adjust"],
    ["inspection", "inspect"],
    ["venting", "vent"],
    ["running", "run"],
    ["stopped", "stop"],
    ["padded", "pad"],
    ["valves", "valv"],
    ["valve", "valv"],
    ["pumps", "pump"],
    ["glass", "glass"],
    ["status", "status"],
    ["analysis", "analysis"],
    ["gas", "gas"],
    ["pressure", "pressur"],
    ["used", "used"],
    ["ring", "ring"],
  ])("%s becomes %s", (word, stem) => {
    expect(procedureStem(word)).toBe(stem);
  });

  it("leaves filler words out and splits on anything but letters and digits", () => {
    expect(procedureWords("How do I replace the Turbo-Pump's seals (step 3)?")).toEqual(["replac", "turbo", "pump", "s", "seal", "3"]);
    expect(procedureWords("Pump replacement procedure")).toEqual(["pump", "replac"]);
  });
});

let db: Database;
let bridge: FakeBridge;
beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const supersedes = (correction: string, old: string) => insertLink(db, { id: `l-${correction}`, source_node_id: correction, target_node_id: old, link_type: "supersedes" });

describe("searchKnowledgeNodes", () => {
  beforeEach(() => {
    insertDocument(db, { id: "d1", original_name: "Service manual.pdf", equipment_key: "acme" });
    insertNode(db, { id: "old", title: "Chamber vent time", content: "Vent for 30 s.", document_id: "d1", source_page_start: 12, source_page_end: 13, source_section: "Venting", confidence: 0.4 });
  });

  it("answers the fields the tools read", async () => {
    insertNode(db, { id: "other", title: "Chamber pressure gauge", content: "x".repeat(500), node_type: "component", verified_by_user: true, metadata: { valid_generations: ["B"] } });
    const hits = await searchKnowledgeNodes(ME, "chamber", 10);
    expect(hits.find((h) => h.id === "old")).toEqual({
      id: "old", title: "Chamber vent time", node_type: "fact", confidence: 0.4, verified: false, page_start: 12, page_end: 13, section: "Venting",
      excerpt: "Vent for 30 s.", document_id: "d1", document_name: "Service manual.pdf", machine: "acme", spine_slot_id: null, metadata: {},
    });
    expect(hits.find((h) => h.id === "other")).toMatchObject({ verified: true, excerpt: "x".repeat(400), metadata: { valid_generations: ["B"] }, document_name: null });
  });

  it("shows the newest correction in place of the node it corrects, without its pages", async () => {
    insertNode(db, { id: "c1", title: "Chamber vent time", content: "Vent for 60 s.", created_at: "2026-01-01 10:00:00" });
    insertNode(db, { id: "c2", title: "Chamber vent time", content: "Vent for 90 s.", created_at: "2026-01-02 10:00:00" });
    supersedes("c1", "old");
    supersedes("c2", "old");
    const hits = await searchKnowledgeNodes(ME, "30", 10);
    expect(hits.map((h) => [h.id, h.correction_of])).toEqual([["c2", "old"]]);
    expect(hits[0]).toMatchObject({ excerpt: "Vent for 90 s.", page_start: null, section: null, document_id: null, machine: "acme" });
    // Found by its title, each of them: only the newest stays.
    expect((await searchKnowledgeNodes(ME, "vent time", 10)).map((h) => h.id)).toEqual(["c2"]);
  });

  it("follows a correction of a correction, and never shows an archived one", async () => {
    insertNode(db, { id: "c1", title: "Vent duration", content: "60 s." });
    insertNode(db, { id: "c2", title: "Vent duration", content: "90 s.", status: "archived" });
    supersedes("c1", "old");
    insertNode(db, { id: "c3", title: "Vent duration", content: "45 s." });
    supersedes("c3", "c1");
    supersedes("c2", "c3");
    expect((await searchKnowledgeNodes(ME, "chamber vent", 10)).map((h) => [h.id, h.correction_of])).toEqual([["c3", "old"]]);
  });

  it("fills up with nodes found by meaning and keeps only the types asked for", async () => {
    insertNode(db, { id: "proc", title: "Purge cycle", node_type: "procedure" });
    insertNode(db, { id: "gone", title: "Old purge", node_type: "procedure", status: "archived" });
    bridge.on("ai_embed", () => ({ embeddings: [[0.1, 0.2]] }));
    bridge.on("vector_search", () => [{ id: "old" }, { id: "gone" }, { id: "proc" }]);
    expect((await searchKnowledgeNodes(ME, "chamber vent", 10)).map((h) => h.id)).toEqual(["old", "proc"]);
    expect((await searchKnowledgeNodes(ME, "chamber vent", 10, { types: ["procedure"] })).map((h) => h.id)).toEqual(["proc"]);
    expect((await searchKnowledgeNodes(ME, "chamber vent", 1)).map((h) => h.id)).toEqual(["old"]);
  });
});
