import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, insertDocument, insertLink, insertNode, insertRow, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { contractSummary } from "./completeness";
import { machineContractNodes } from "./machineContractNodes";

let db: Sqlite;
beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  insertRow(db, "equipment_registry", { id: "r0", org_id: ME, equipment_key: "fam", display_name: "Family" });
  insertRow(db, "equipment_registry", { id: "r1", org_id: ME, equipment_key: "gen-a", display_name: "A", parent_key: "fam" });
  insertRow(db, "equipment_registry", { id: "r2", org_id: ME, equipment_key: "gen-b", display_name: "B", parent_key: "fam" });
  insertDocument(db, { id: "dfam", equipment_key: "fam" });
  insertDocument(db, { id: "da", equipment_key: "gen-a" });
  insertDocument(db, { id: "db", equipment_key: "gen-b" });
  insertNode(db, { id: "e1", node_type: "error_code", document_id: "da", metadata: { symptom: "beeps", remedy: "reset" } });
  insertNode(db, { id: "c1", node_type: "component", document_id: "dfam", spine_slot_id: "slot-1" });
  insertNode(db, { id: "sib", node_type: "component", document_id: "db" });
  insertNode(db, { id: "sec", node_type: "section", document_id: "da" });
  insertNode(db, { id: "old", node_type: "component", document_id: "da", status: "archived" });
  insertNode(db, { id: "dup", node_type: "component", document_id: "da", merged_into: "c1" });
  insertLink(db, { id: "l1", source_node_id: "c1", target_node_id: "e1", link_type: "causes" });
  insertLink(db, { id: "l2", source_node_id: "sib", target_node_id: "c1", link_type: "part_of" });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

describe("machineContractNodes", () => {
  it("reads a generation's nodes with its family's, links counted by direction", async () => {
    const nodes = await machineContractNodes(ME, "gen-a");
    expect(nodes.map((n) => [n.id, n.nodeType, n.spineSlotId, n.links, n.degree]).sort()).toEqual([
      ["c1", "component", "slot-1", [{ linkType: "causes", direction: "out" }, { linkType: "part_of", direction: "in" }], 2],
      ["e1", "error_code", null, [{ linkType: "causes", direction: "in" }], 1],
    ]);
    expect(nodes.find((n) => n.id === "e1")?.metadata).toEqual({ symptom: "beeps", remedy: "reset" });
    // The error code has its fields and its cause; the component lacks its function.
    expect(contractSummary(nodes).score).toBe(0.5);
  });
});
