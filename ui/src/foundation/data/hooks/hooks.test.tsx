// The shared data hooks over real SQL, through the query cache.
import { QueryClientProvider, type QueryClient } from "@tanstack/react-query";
import { act, renderHook, waitFor } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import type { ReactNode } from "react";
import { toast } from "sonner";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { addMe, addSpace, insertDocument, insertLink, insertNode, insertRow, ME, signIn, signOut, TEAM } from "../../../test/fixtures";
import { installSqlBridge, sentStatements } from "../../../test/nativeDb";
import type { FakeBridge } from "../../native/fakeBridge";
import { uninstallFakeBridge } from "../../native/fakeBridge";
import { useSpaceStore } from "../../stores/spaceStore";
import { makeQueryClient } from "../cache/queryClient";
import { connectGraphRefresh } from "../graphRefresh";
import { useDeleteDocument } from "./documents";
import { useKbLinks } from "./kbLinks";
import { useDeleteKbNode, useEditKbNode, useKbNode, useKbNodes } from "./kbNodes";
import { useCreateOntologyNode, useDeleteOntologyNode, useOntologyTree, useUpdateOntologyNode, type OntologyTreeNode } from "./ontology";

let db: Sqlite;
let bridge: FakeBridge;
let client: QueryClient;
let graphRefreshes: number;
let disconnectGraph: () => void;

const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;

async function settled<T extends { isSuccess: boolean; isError: boolean }>(hook: () => T) {
  const rendered = renderHook(hook, { wrapper });
  await waitFor(() => expect(rendered.result.current.isSuccess || rendered.result.current.isError).toBe(true));
  return rendered.result.current;
}

const rows = (sql: string) => db.prepare(sql).raw(true).all();

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  client = makeQueryClient();
  addMe(db);
  addSpace(db, TEAM);
  signIn();
  graphRefreshes = 0;
  disconnectGraph = connectGraphRefresh(() => graphRefreshes++);
  vi.spyOn(toast, "error").mockImplementation(() => "");
});
afterEach(() => {
  disconnectGraph();
  client.clear();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

describe("useKbNodes and useKbNode", () => {
  beforeEach(() => {
    insertDocument(db, { id: "d1" });
    insertNode(db, { id: "old", created_at: "2026-01-31 07:00:00", status: "approved", document_id: "d1" });
    insertNode(db, { id: "new-sql-form", created_at: "2026-01-31 09:00:00", status: "approved" });
    insertNode(db, { id: "mid-iso-form", created_at: "2026-01-31T08:00:00.000Z", status: "pending_review", document_id: "d1" });
    insertNode(db, { id: "no-space", org_id: null, created_at: "2026-01-30T08:00:00.000Z", status: "approved" });
    insertNode(db, { id: "team", org_id: TEAM, status: "approved" });
  });

  it.each([
    [{}, ["new-sql-form", "mid-iso-form", "old", "no-space"]],
    [{ status: "approved" }, ["new-sql-form", "old", "no-space"]],
    [{ document_id: "d1" }, ["mid-iso-form", "old"]],
    [{ status: "approved", document_id: "d1" }, ["old"]],
  ])("the current space's nodes %j, newest first whatever the timestamp form", async (filters, ids) => {
    const result = await settled(() => useKbNodes(filters));
    expect(result.data?.map((n) => n.id)).toEqual(ids);
  });

  it("a team space sees its own nodes only", async () => {
    useSpaceStore.getState().setCurrentSpace(TEAM, "team");
    const result = await settled(() => useKbNodes());
    expect(result.data?.map((n) => n.id)).toEqual(["team"]);
  });

  it("one node, or null, and nothing asked while the id is empty", async () => {
    expect((await settled(() => useKbNode("old"))).data).toMatchObject({ id: "old", document_id: "d1", verified_by_user: false });
    expect((await settled(() => useKbNode("gone"))).data).toBeNull();
    const before = bridge.calls.length;
    const idle = renderHook(() => useKbNode(""), { wrapper });
    await act(async () => {});
    expect(idle.result.current.fetchStatus).toBe("idle");
    expect(bridge.calls.length).toBe(before);
  });
});


describe("useKbLinks", () => {
  it("lists outgoing links, then incoming ones not already listed, with a missing end as Unknown", async () => {
    insertNode(db, { id: "a", title: "A", node_type: "component" });
    insertNode(db, { id: "b", title: "B", node_type: "fact" });
    insertNode(db, { id: "c", title: "C", node_type: "procedure" });
    insertLink(db, { id: "ab", source_node_id: "a", target_node_id: "b", link_type: "causes", created_at: "2026-01-01 00:00:01" });
    insertLink(db, { id: "ba", source_node_id: "b", target_node_id: "a", link_type: "related" });
    insertLink(db, { id: "ca", source_node_id: "c", target_node_id: "a", link_type: "requires" });
    db.pragma("foreign_keys = OFF");
    insertLink(db, { id: "a-gone", source_node_id: "a", target_node_id: "gone", link_type: "references", created_at: "2026-01-01 00:00:02" });
    db.pragma("foreign_keys = ON");

    const result = await settled(() => useKbLinks("a"));
    expect(result.data).toEqual([
      { id: "ab", targetId: "b", targetTitle: "B", targetType: "fact", linkType: "causes" },
      { id: "a-gone", targetId: "gone", targetTitle: "Unknown", targetType: "unknown", linkType: "references" },
      { id: "ca", targetId: "c", targetTitle: "C", targetType: "procedure", linkType: "requires" },
    ]);
  });
});

describe("the ontology", () => {
  const names = (nodes: OntologyTreeNode[]): unknown[] =>
    nodes.map((n) => (n.children.length ? [n.name, n.depth, names(n.children)] : [n.name, n.depth]));
  const addOntology = (id: string, name: string, parent: string | null, sort_order = 0, org_id = ME) =>
    insertRow(db, "ontology_nodes", { id, org_id, name, parent_id: parent, node_type: "component", sort_order, depth: 9 });

  it("builds the tree: orphans become roots, siblings by sort order then name, depth recomputed", async () => {
    addOntology("root", "Machine", null);
    addOntology("c2", "zeta", "root", 1);
    addOntology("c1", "Ätzer", "root", 1);
    addOntology("c0", "Last", "root", 0);
    addOntology("g", "Gear", "c1");
    addOntology("orphan", "Orphan", "missing-parent", 0);
    addOntology("elsewhere", "Team node", null, 0, TEAM);
    const result = await settled(() => useOntologyTree());
    expect(names(result.data!)).toEqual([
      ["Machine", 0, [["Last", 1], ["Ätzer", 1, [["Gear", 2]]], ["zeta", 1]]],
      ["Orphan", 0],
    ]);
  });

  it("creates and updates a node, then asks the tree again", async () => {
    const tree = renderHook(() => useOntologyTree(), { wrapper });
    await waitFor(() => expect(tree.result.current.data).toEqual([]));
    const create = renderHook(() => useCreateOntologyNode(), { wrapper });
    const made = await act(() => create.result.current.mutateAsync({ name: "Pump", node_type: "component" }));
    expect(rows(`SELECT org_id, parent_id, name, node_type, description, metadata, sort_order, created_at = updated_at FROM ontology_nodes WHERE id = '${made.id}'`))
      .toEqual([[ME, null, "Pump", "component", null, "{}", 0, 1]]);
    await waitFor(() => expect(tree.result.current.data?.map((n) => n.name)).toEqual(["Pump"]));

    const update = renderHook(() => useUpdateOntologyNode(), { wrapper });
    await act(() => update.result.current.mutateAsync({ id: made.id, changes: { name: "Main pump" } }));
    expect(rows(`SELECT name, updated_at > created_at FROM ontology_nodes WHERE id = '${made.id}'`)).toEqual([["Main pump", 1]]);
    await waitFor(() => expect(tree.result.current.data?.map((n) => n.name)).toEqual(["Main pump"]));
  });

  it("deleting a subtree clears the references into it first, in one db_transaction", async () => {
    addOntology("root", "Machine", null);
    addOntology("child", "Part", "root");
    addOntology("grandchild", "Screw", "child");
    addOntology("other", "Other", null);
    insertDocument(db, { id: "d1", ontology_node_id: "grandchild" });
    insertNode(db, { id: "n1", ontology_node_id: "child" });
    insertNode(db, { id: "n2", ontology_node_id: "other" });
    const remove = renderHook(() => useDeleteOntologyNode(), { wrapper });
    await act(() => remove.result.current.mutateAsync("child"));

    expect(rows("SELECT id FROM ontology_nodes ORDER BY id")).toEqual([["other"], ["root"]]);
    expect(rows("SELECT id, ontology_node_id FROM kb_nodes ORDER BY id")).toEqual([["n1", null], ["n2", "other"]]);
    expect(rows("SELECT ontology_node_id FROM kb_documents")).toEqual([[null]]);
    const batch = bridge.callsOf("db_transaction");
    expect(batch).toHaveLength(1);
    const statements = (batch[0].args as { args: { statements: { sql: string }[] } }).args.statements.map((s) => s.sql);
    expect(statements).toEqual([
      expect.stringMatching(/^update "kb_nodes" set "ontology_node_id" = \?/),
      expect.stringMatching(/^update "kb_documents" set "ontology_node_id" = \?/),
      expect.stringMatching(/^delete from "ontology_nodes"/),
    ]);
  });
});

describe("deleting knowledge", () => {
  beforeEach(() => {
    insertDocument(db, { id: "d1" });
    insertDocument(db, { id: "d2" });
    insertNode(db, { id: "n1", document_id: "d1" });
    insertNode(db, { id: "n2", document_id: "d1" });
    insertNode(db, { id: "m1", document_id: "d2" });
    insertLink(db, { id: "l1", source_node_id: "n1", target_node_id: "n2" });
    insertLink(db, { id: "l2", source_node_id: "m1", target_node_id: "n1" });
    insertLink(db, { id: "l3", source_node_id: "m1", target_node_id: "m1", link_type: "part_of" });
    insertRow(db, "kb_extraction_jobs", { id: "j1", org_id: ME, document_id: "d1" });
  });

  const snapshot = () => ({
    documents: rows("SELECT id FROM kb_documents ORDER BY id"),
    nodes: rows("SELECT id FROM kb_nodes ORDER BY id"),
    links: rows("SELECT id FROM kb_links ORDER BY id"),
    jobs: rows("SELECT id FROM kb_extraction_jobs ORDER BY id"),
  });

  it("a document goes with its links, nodes and jobs, in one db_transaction", async () => {
    const remove = renderHook(() => useDeleteDocument(), { wrapper });
    await act(() => remove.result.current.mutateAsync("d1"));
    expect(snapshot()).toEqual({ documents: [["d2"]], nodes: [["m1"]], links: [["l3"]], jobs: [] });
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["db_transaction"]);
    expect(sentStatements(bridge).map((s) => s.sql.split(" where")[0])).toEqual([
      'delete from "kb_links"',
      'delete from "kb_nodes"',
      'delete from "kb_extraction_jobs"',
      'delete from "kb_documents"',
    ]);
    expect(graphRefreshes).toBe(1);
  });

  it("a node goes with its links, in one db_transaction", async () => {
    const remove = renderHook(() => useDeleteKbNode(), { wrapper });
    await act(() => remove.result.current.mutateAsync("n1"));
    expect(snapshot()).toMatchObject({ nodes: [["m1"], ["n2"]], links: [["l3"]] });
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["db_transaction"]);
    expect(graphRefreshes).toBe(1);
  });

  it.each([
    ["a document whose row cannot go", () => useDeleteDocument(), "d1", "kb_documents"],
    ["a node that cannot go", () => useDeleteKbNode(), "n1", "kb_nodes"],
  ])("%s: a failing statement leaves everything as it was", async (_name, hook, id, refusing) => {
    db.exec(`CREATE TRIGGER refuse BEFORE DELETE ON ${refusing} BEGIN SELECT RAISE(ABORT, 'kept'); END`);
    const before = snapshot();
    const remove = renderHook(hook, { wrapper });
    await act(() => expect(remove.result.current.mutateAsync(id)).rejects.toBe("Database error: kept"));
    expect(snapshot()).toEqual(before);
    expect(graphRefreshes).toBe(0);
    expect(toast.error).toHaveBeenCalledWith("Action failed: Database error: kept");
  });
});

describe("useEditKbNode", () => {
  it("writes the changes with the change stamp and refreshes the node", async () => {
    insertNode(db, { id: "n1", title: "Old", changed_by: "someone" });
    const node = renderHook(() => useKbNode("n1"), { wrapper });
    await waitFor(() => expect(node.result.current.data?.title).toBe("Old"));
    const edit = renderHook(() => useEditKbNode(), { wrapper });
    await act(() => edit.result.current.mutateAsync({ id: "n1", changes: { title: "New", verified_by_user: true } }));
    expect(rows("SELECT title, verified_by_user, changed_by, updated_at LIKE '%T%Z' FROM kb_nodes WHERE id = 'n1'")).toEqual([["New", 1, ME, 1]]);
    await waitFor(() => expect(node.result.current.data).toMatchObject({ title: "New", verified_by_user: true }));
    expect(graphRefreshes).toBe(1);
  });
});
