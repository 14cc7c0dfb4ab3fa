// The two legacy tabs: an ontology node with the knowledge under it, and an
// inferred file with its links and its disabled buttons.
import { fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { useTabStore } from "../../../foundation/stores/tabStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import { addSpace, insertNode, insertRow, ME, TEAM } from "../../../test/fixtures";
import { button, closeKnowledgeViewBench, openKnowledgeViewBench, openedTab, renderView, settle, type KnowledgeViewBench } from "../testing/knowledgeViewBench";
import { InferredFileView } from "./InferredFileView";
import { OntologyNodeView } from "./OntologyNodeView";

let bench: KnowledgeViewBench;
beforeEach(() => {
  bench = openKnowledgeViewBench();
});
afterEach(() => closeKnowledgeViewBench());

const ontology = (id: string, parent: string | null, name: string, extra: Record<string, unknown> = {}) =>
  insertRow(bench.db, "ontology_nodes", { id, org_id: ME, parent_id: parent, name, node_type: "subsystem", ...extra });

describe("the ontology-node tab", () => {
  it("lists the knowledge of the node and of every node below it, nearest first", async () => {
    ontology("o1", null, "BW300", { node_type: "tool_model", description: "Two-chamber etcher" });
    ontology("o2", "o1", "Vacuum");
    ontology("o3", "o2", "Turbo pump");
    insertNode(bench.db, { id: "k3", title: "Turbo spin-up", ontology_node_id: "o3" });
    insertNode(bench.db, { id: "k1", title: "Chamber count", ontology_node_id: "o1" });
    insertNode(bench.db, { id: "kx", title: "Elsewhere" });
    renderView(<OntologyNodeView tab={openedTab({ id: "ontology-o1", type: "ontology-node", entityId: "o1", title: "BW300" })} />);
    await settle();
    expect(screen.getByText("Ontology Node")).toBeTruthy();
    expect(screen.getByText("tool_model · Two-chamber etcher")).toBeTruthy();
    expect(screen.getByText("Knowledge (2)")).toBeTruthy();
    expect(screen.getAllByRole("listitem").map((l) => l.textContent)).toEqual(["Chamber count fact", "Turbo spin-up fact"]);
    fireEvent.click(button("Turbo spin-up")!);
    expect(useTabStore.getState().activeTabId).toBe("kb-node-k3");
  });

  it.each([
    ["a node without knowledge", () => ontology("o1", null, "BW300"), "No extracted knowledge linked to this node yet."],
    ["a missing node", () => {}, "Node not found."],
    ["a node of another space", () => (addSpace(bench.db, TEAM), ontology("o1", null, "BW300", { org_id: TEAM })), "This is in another space. Switch to that space to open it."],
  ])("says so for %s", async (_, seed, text) => {
    seed();
    renderView(<OntologyNodeView tab={openedTab({ id: "ontology-o1", type: "ontology-node", entityId: "o1", title: "BW300" })} />);
    await settle();
    expect(screen.getByText(text)).toBeTruthy();
  });
});

describe("the inferred-file tab", () => {
  beforeEach(() => {
    ontology("eq1", null, "BW300", { node_type: "tool_model" });
    insertRow(bench.db, "inferred_files", {
      id: "f1", org_id: ME, equipment_id: "eq1", file_path: "vacuum/overview.md", title: "Vacuum overview", scope_level: "subsystem", auto_generated: 0,
      content: "See [the pumps](#ref:f2) and [turbo](#kb:turbo%20pump).", source_node_ids: ["k1", "k2"], updated_at: "2026-03-04T10:00:00.000Z",
    });
  });

  it("shows its place, badges and text, opens a referenced file and searches a term", async () => {
    renderView(<InferredFileView tab={openedTab({ id: "inferred-f1", type: "inferred-file", entityId: "f1", title: "Vacuum overview" })} />);
    await settle();
    expect(screen.getByText("BW300 / vacuum/overview.md")).toBeTruthy();
    expect(screen.getByText("AI-Inferred")).toBeTruthy();
    expect(screen.getByText("Human-edited")).toBeTruthy();
    expect(screen.getByText(/^Sources: 2/)).toBeTruthy();
    for (const name of ["Edit (coming soon)", "Approve (coming soon)", "Regenerate (coming soon)"]) expect(button(name)!.disabled).toBe(true);
    fireEvent.click(screen.getByText("the pumps"));
    expect(useTabStore.getState().tabs.map((t) => [t.id, t.type, t.entityId])).toContainEqual(["inferred-f2", "inferred-file", "f2"]);
    fireEvent.click(screen.getByText("turbo"));
    expect(useUIStore.getState()).toMatchObject({ searchQuery: "turbo pump", activeSection: "search" });
  });

  it("says when the file is missing", async () => {
    renderView(<InferredFileView tab={openedTab({ id: "inferred-f9", type: "inferred-file", entityId: "f9", title: "x" })} />);
    await settle();
    expect(screen.getByText("File not found.")).toBeTruthy();
  });
});
