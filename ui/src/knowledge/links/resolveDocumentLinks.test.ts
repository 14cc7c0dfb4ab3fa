import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, count, insertDocument, insertNode, insertRow, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { resolveDocumentLinks } from "./resolveDocumentLinks";

let db: Sqlite;
beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  insertRow(db, "equipment_registry", { id: "r1", org_id: ME, equipment_key: "m1", display_name: "M1" });
  insertRow(db, "equipment_registry", { id: "r2", org_id: ME, equipment_key: "m2", display_name: "M2" });
  insertDocument(db, { id: "old", equipment_key: "m2" });
  insertDocument(db, { id: "new", equipment_key: "m1" });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const pending = (id: string, source_title: string, target_title: string, section: string | null = "Vacuum") =>
  insertRow(db, "pending_kb_links", { id, org_id: ME, document_id: "new", source_title, target_title, link_type: "supplies", section });

describe("resolveDocumentLinks", () => {
  it("resolves a title found on two machines to the node of the document's machine", async () => {
    // The other machine's pump is older, so it would come first without the machine's preference.
    insertNode(db, { id: "pump-m2", title: "Vacuum pump", document_id: "old", created_at: "2020-01-01 00:00:00" });
    insertNode(db, { id: "pump-m1", title: "Vacuum Pump", document_id: "new" });
    insertNode(db, { id: "line", title: "Fore line", document_id: "new" });
    pending("p1", " vacuum pump ", "FORE LINE");
    pending("p2", "Vacuum pump", "Nowhere to be found");

    expect(await resolveDocumentLinks("new", ME)).toEqual({ resolvedPending: 1, mentionLinks: 0 });
    expect(db.prepare("SELECT source_node_id, target_node_id, link_type, origin, description FROM kb_links").all()).toEqual([
      { source_node_id: "pump-m1", target_node_id: "line", link_type: "supplies", origin: "resolver", description: "From Vacuum (cross-section)" },
    ]);
    expect(db.prepare("SELECT id FROM pending_kb_links WHERE resolved_at IS NULL").pluck().all()).toEqual(["p2"]);
  });

  it("marks pending links resolved whether the rules retype or refuse them", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    insertNode(db, { id: "e1", node_type: "error_code", title: "E1", document_id: "new" });
    insertNode(db, { id: "seal", title: "Seal", document_id: "new" });
    insertNode(db, { id: "far1", title: "Other pump", document_id: "old" });
    insertNode(db, { id: "far2", title: "Other line", document_id: "old" });
    insertRow(db, "pending_kb_links", { id: "p1", org_id: ME, document_id: "new", source_title: "E1", target_title: "Seal", link_type: "part_of" });
    pending("p2", "Other pump", "Other line");
    expect(await resolveDocumentLinks("new", ME)).toMatchObject({ resolvedPending: 2 });
    expect(db.prepare("SELECT link_type, description FROM kb_links").all()).toEqual([
      { link_type: "related", description: "From document (cross-section) Retyped from part_of: an error or a defect is not a part of the machine." },
    ]);
    expect(warn).toHaveBeenCalledWith('[links] refused supplies "Other pump" -> "Other line": neither end belongs to this machine');
    expect(count(db, "SELECT count(*) FROM pending_kb_links WHERE resolved_at IS NULL")).toBe(0);
  });

  it("a node whose text names 30 titles gets 20 mention links; generic titles are skipped", async () => {
    const titles = Array.from({ length: 30 }, (_, i) => `Valve block ${String(i).padStart(2, "0")}`);
    titles.forEach((title, i) => insertNode(db, { id: `v${i}`, title, document_id: "new" }));
    insertNode(db, { id: "overview", title: "Overview", document_id: "new" });
    insertNode(db, { id: "short", title: "Seal", document_id: "new" });
    insertNode(db, { id: "elsewhere", title: "Turbo pump controller", document_id: "old" });
    insertNode(db, {
      id: "text",
      title: "Valve plan",
      document_id: "new",
      content: `${titles.join(", ")}. See the overview, the seal and the turbo pump controller.`,
    });

    expect(await resolveDocumentLinks("new", ME)).toEqual({ resolvedPending: 0, mentionLinks: 20 });
    const targets = db.prepare("SELECT target_node_id FROM kb_links WHERE source_node_id = 'text'").pluck().all();
    expect(targets).toHaveLength(20);
    expect(targets).not.toContain("overview");
    expect(targets).not.toContain("short");
    expect(targets).not.toContain("elsewhere");
    expect(db.prepare("SELECT DISTINCT link_type || '|' || origin || '|' || description FROM kb_links").pluck().all()).toEqual([
      "references|resolver|Title mentioned in content",
    ]);

    // A second run finds the node full.
    expect(await resolveDocumentLinks("new", ME)).toEqual({ resolvedPending: 0, mentionLinks: 0 });
  });
});
