// The knowledge-node tab: what it shows of a node, its filing line and the
// move, the edit (which keeps a node's own type), and the delete.
import { fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { useTabStore } from "../../../foundation/stores/tabStore";
import { addSpace, insertDocument, insertLink, insertNode, insertRow, ME, TEAM } from "../../../test/fixtures";
import { addSlot } from "../../../knowledge/spine/testing/spineTestTree";
import { button, closeKnowledgeViewBench, openKnowledgeViewBench, openedTab, renderView, settle, type KnowledgeViewBench } from "../testing/knowledgeViewBench";
import { KnowledgeNodeView } from "./KnowledgeNodeView";

let bench: KnowledgeViewBench;
beforeEach(() => {
  bench = openKnowledgeViewBench();
});
afterEach(() => closeKnowledgeViewBench());

const machine = (key: string, name = key) => insertRow(bench.db, "equipment_registry", { id: `reg-${key}`, org_id: ME, equipment_key: key, display_name: name });

async function show(id: string) {
  const tab = openedTab({ id: `kb-node-${id}`, type: "kb-node", entityId: id, title: id });
  renderView(<KnowledgeNodeView tab={tab} />);
  await settle();
  return tab;
}

const row = (id: string) => bench.db.prepare("SELECT title, node_type, content, spine_slot_id, changed_by FROM kb_nodes WHERE id = ?").get(id) as Record<string, unknown>;

describe("the knowledge-node tab", () => {
  it("shows the node's title, type, status, chips, confidence, content and related nodes", async () => {
    insertDocument(bench.db, { id: "d1", original_name: "Pump manual.pdf", equipment_key: "bw300" });
    insertNode(bench.db, {
      id: "n1", title: "Purge valve", node_type: "component", status: "approved", confidence: 0.82, document_id: "d1",
      source_section: "4.2 Purge", source_page_start: 12, source_page_end: 14, content: "Opens at **5 bar**.", added_by: ME,
      verified_by_user: true,
    });
    insertNode(bench.db, { id: "n2", title: "Purge line" });
    insertLink(bench.db, { id: "l1", source_node_id: "n1", target_node_id: "n2", link_type: "part_of" });
    await show("n1");
    expect(screen.getByRole("heading", { name: "Purge valve" })).toBeTruthy();
    for (const text of ["component · approved", "4.2 Purge", "p.12-14", "Verified", "82%", "Purge line (part of)"])
      expect(screen.getByText(text)).toBeTruthy();
    // How sure the reading is shows once, with its colour, and no internal word names the tab.
    expect(screen.queryByText(/confidence 82%/)).toBeNull();
    expect(screen.getByText("Knowledge")).toBeTruthy();
    expect(screen.getByText(/^Added by me, /)).toBeTruthy();
    expect(screen.getByText("5 bar").tagName).toBe("STRONG");
    expect(screen.getByText("Pump manual.pdf · 4.2 Purge · p. 12")).toBeTruthy();
  });

  it.each([
    ["a node that does not exist", () => {}, "Node not found."],
    ["a node of another space", () => (addSpace(bench.db, TEAM), insertNode(bench.db, { id: "n1", org_id: TEAM })), "This knowledge is in another space. Switch to that space to open it."],
  ])("says so for %s", async (_, seed, text) => {
    seed();
    await show("n1");
    expect(screen.getByText("Knowledge")).toBeTruthy();
    expect(screen.getByText(text)).toBeTruthy();
  });

  it("shows no filing line for a node without a document in a space with two machines, and 'Unfiled' with one", async () => {
    machine("bw300");
    machine("bw400");
    insertNode(bench.db, { id: "n1", title: "Loose fact", source: "manual_entry" });
    await show("n1");
    expect(screen.getByText("Manual Entry")).toBeTruthy();
    expect(screen.queryByText("Unfiled")).toBeNull();
    expect(button("Move")).toBeUndefined();

    closeKnowledgeViewBench();
    bench = openKnowledgeViewBench();
    machine("bw300");
    insertNode(bench.db, { id: "n1", title: "Loose fact" });
    await show("n1");
    expect(screen.getByText("Unfiled")).toBeTruthy();
  });

  it("moves the node to another slot as the user's placement, then out of the model", async () => {
    machine("bw300");
    addSlot(bench.db, "bw300", { id: "vac", title: "Vacuum" });
    addSlot(bench.db, "bw300", { id: "pumps", title: "Pumps", parent_id: "vac" });
    addSlot(bench.db, "bw300", { id: "ctl", title: "Controls" });
    insertNode(bench.db, { id: "n1", title: "Purge valve", node_type: "component", spine_slot_id: "ctl" });
    await show("n1");
    expect(screen.getByText("Controls")).toBeTruthy();
    fireEvent.click(button("Move")!);
    const choice = screen.getByRole("combobox", { name: "Move to..." });
    expect([...(choice as HTMLSelectElement).options].map((o) => o.text)).toEqual(["Move to...", "Unfiled", "Vacuum", "Vacuum > Pumps"]);
    fireEvent.change(choice, { target: { value: "pumps" } });
    await settle();
    expect(await screen.findByText("Node moved")).toBeTruthy();
    expect(row("n1").spine_slot_id).toBe("pumps");
    expect(JSON.parse(String(bench.db.prepare("SELECT metadata FROM kb_nodes WHERE id = 'n1'").pluck().get()))).toMatchObject({ placed_by_user: true });
    expect(screen.getByText("Vacuum > Pumps")).toBeTruthy();

    fireEvent.click(button("Move")!);
    fireEvent.change(screen.getByRole("combobox", { name: "Move to..." }), { target: { value: ":unfiled" } });
    await settle();
    expect(await screen.findByText("Node moved to Unfiled")).toBeTruthy();
    expect(row("n1").spine_slot_id).toBeNull();
  });

  it("closes the move choice on Escape and Cancel", async () => {
    machine("bw300");
    insertNode(bench.db, { id: "n1" });
    await show("n1");
    fireEvent.click(button("Move")!);
    fireEvent.keyDown(screen.getByRole("combobox"), { key: "Escape" });
    expect(screen.queryByRole("combobox")).toBeNull();
    fireEvent.click(button("Move")!);
    fireEvent.click(button("Cancel")!);
    expect(screen.queryByRole("combobox")).toBeNull();
  });

  it("offers a lesson node its own type when editing, and saving keeps it, after keeping the version before", async () => {
    insertNode(bench.db, { id: "n1", title: "Cold purge", node_type: "lesson", content: "Warm it first." });
    await show("n1");
    fireEvent.click(button("Edit")!);
    expect(screen.getByText("Editing Node")).toBeTruthy();
    const type = screen.getByRole("combobox", { name: "Node type" }) as HTMLSelectElement;
    expect(type.value).toBe("lesson");
    expect(type.options).toHaveLength(29);
    fireEvent.change(screen.getByRole("textbox", { name: "Content" }), { target: { value: "Warm the enclosure first." } });
    fireEvent.click(button("Save")!);
    await settle();
    expect(row("n1")).toMatchObject({ node_type: "lesson", content: "Warm the enclosure first.", changed_by: ME });
    expect(bench.bridge.callsOf("versions_snapshot_record")[0].args).toMatchObject({ args: { table: "kb_nodes", record_id: "n1", reason: "user" } });
    expect(screen.getByText("Warm the enclosure first.")).toBeTruthy();
    expect(screen.queryByText("Editing Node")).toBeNull();
  });

  it("offers the 28 types to a node whose type is among them", async () => {
    insertNode(bench.db, { id: "n1", node_type: "fact" });
    await show("n1");
    fireEvent.click(button("Edit")!);
    expect((screen.getByRole("combobox", { name: "Node type" }) as HTMLSelectElement).options).toHaveLength(28);
  });

  it("deletes the node with its links after asking, and closes its tab", async () => {
    insertNode(bench.db, { id: "n1", title: "Purge valve" });
    insertNode(bench.db, { id: "n2" });
    insertLink(bench.db, { id: "l1", source_node_id: "n2", target_node_id: "n1" });
    await show("n1");
    fireEvent.click(button("Delete")!);
    const question = screen.getByRole("alertdialog");
    expect(question.textContent).toContain('Delete node "Purge valve"? This will also remove related links.');
    fireEvent.click(within(question).getByRole("button", { name: "Delete" }));
    await settle();
    expect(bench.db.prepare("SELECT count(*) FROM kb_nodes WHERE id = 'n1'").pluck().get()).toBe(0);
    expect(bench.db.prepare("SELECT count(*) FROM kb_links").pluck().get()).toBe(0);
    expect(useTabStore.getState().tabs).toEqual([]);
  });
});
