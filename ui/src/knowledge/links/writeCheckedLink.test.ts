import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { addMe, count, insertDocument, insertLink, insertNode, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { writeCheckedLink } from "./writeCheckedLink";

let db: Sqlite;
beforeEach(() => {
  ({ db } = installSqlBridge());
  addMe(db);
  signIn();
  insertDocument(db, { id: "d1", equipment_key: "m1" });
  insertDocument(db, { id: "d2", equipment_key: "m2" });
  insertNode(db, { id: "fix", node_type: "procedure", title: "Stage drift correction", document_id: "d1" });
  insertNode(db, { id: "drift", node_type: "defect_class", title: "Stage drift", document_id: "d1" });
  insertNode(db, { id: "pump", node_type: "component", title: "Pump", document_id: "d1" });
  insertNode(db, { id: "valve", node_type: "component", title: "Valve", document_id: "d2" });
  insertNode(db, { id: "said", node_type: "expert_statement", title: "Pumps fail in winter" });
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const links = () =>
  db.prepare("SELECT source_node_id, target_node_id, link_type, origin, description, source_document_id FROM kb_links ORDER BY id").all();

describe("writeCheckedLink", () => {
  it("writes a retyped link with its note, as a rule's link", async () => {
    const answer = await writeCheckedLink({ sourceId: "fix", targetId: "drift", type: "causes", origin: "extracted", scope: null, documentId: "d1" });
    expect(answer).toEqual({
      written: true,
      type: "mitigates",
      note: 'Retyped from causes: "Stage drift correction" is a correction of "Stage drift", not its cause.',
    });
    expect(links()).toEqual([
      { source_node_id: "fix", target_node_id: "drift", link_type: "mitigates", origin: "rule", description: answer.note, source_document_id: "d1" },
    ]);
  });

  it("writes the opposite proposal reversed, the description first", async () => {
    await writeCheckedLink({ sourceId: "drift", targetId: "fix", type: "causes", description: "from p. 4", origin: "extracted", scope: null });
    expect(links()).toEqual([
      expect.objectContaining({ source_node_id: "fix", target_node_id: "drift", link_type: "mitigates", origin: "rule",
        description: 'from p. 4 Reversed from "causes": "Stage drift correction" corrects "Stage drift"; it is not caused by it.' }),
    ]);
  });

  it("writes a kept link with the given origin and no description", async () => {
    expect(await writeCheckedLink({ sourceId: "pump", targetId: "valve", type: "connects_to", origin: "extracted", scope: new Set(["m1"]) })).toEqual({
      written: true,
      type: "connects_to",
      note: "",
    });
    expect(links()).toEqual([expect.objectContaining({ origin: "extracted", description: null })]);
  });

  it.each([
    ["a self link", "pump", "pump", "a link to itself"],
    ["a missing source", "gone", "pump", "an end does not exist"],
    ["a missing target", "pump", "gone", "an end does not exist"],
    ["a statement as source", "said", "pump", "an expert statement takes no links"],
    ["a statement as target", "pump", "said", "an expert statement takes no links"],
  ])("does not write %s", async (_story, sourceId, targetId, note) => {
    expect(await writeCheckedLink({ sourceId, targetId, type: "related", origin: "extracted", scope: null })).toEqual({
      written: false,
      type: "related",
      note,
    });
    expect(count(db, "SELECT count(*) FROM kb_links")).toBe(0);
  });

  it("refuses and logs a link with both ends outside the machine", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    expect(await writeCheckedLink({ sourceId: "pump", targetId: "valve", type: "causes", origin: "extracted", scope: new Set(["m3"]) })).toEqual({
      written: false,
      type: null,
      note: "neither end belongs to this machine",
    });
    expect(warn).toHaveBeenCalledWith('[links] refused causes "Pump" -> "Valve": neither end belongs to this machine');
    expect(count(db, "SELECT count(*) FROM kb_links")).toBe(0);
  });

  it("does not write a link that exists after the rules", async () => {
    insertLink(db, { id: "l1", source_node_id: "fix", target_node_id: "drift", link_type: "mitigates" });
    expect(await writeCheckedLink({ sourceId: "drift", targetId: "fix", type: "causes", origin: "extracted", scope: null })).toMatchObject({
      written: false,
      type: "mitigates",
    });
    expect(count(db, "SELECT count(*) FROM kb_links")).toBe(1);
  });

  it("two identical writes started at once leave one row", async () => {
    const write = () => writeCheckedLink({ sourceId: "pump", targetId: "valve", type: "supplies", origin: "extracted", scope: null });
    const answers = await Promise.all([write(), write()]);
    expect(answers.map((a) => a.written).sort()).toEqual([false, true]);
    expect(count(db, "SELECT count(*) FROM kb_links")).toBe(1);
  });
});
