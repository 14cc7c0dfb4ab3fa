// The machine model tree: where a slot may move or merge, the operations each
// edit sends, a refused change, the verified mark, and a node moved by hand.
import { fireEvent, screen, waitFor, within } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import type { SpineSlot } from "../../../knowledge/spine";
import { addSlot, nodeSlot, opsLog } from "../../../knowledge/spine/testing/spineTestTree";
import { insertNode } from "../../../test/fixtures";
import { toastTexts } from "../../spaces/testing/recordedToasts";
import { TREE_TEXTS } from "../shared/texts";
import { addMachine, closeDocumentsBench, draw, openDocumentsBench } from "../testing/documentsBench";
import { MachineModelTree } from "./MachineModelTree";
import { mergeChoices, moveChoices, nodeMoveChoices } from "./machineTree";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

let db: Database;

beforeEach(() => {
  ({ db } = openDocumentsBench());
});
afterEach(closeDocumentsBench);

const slot = (id: string, parentId: string | null, kind: string, title = id): SpineSlot => ({ id, parentId, title, kind, origin: "prior", coverage: "empty" });
//  Vacuum (domain)          Stage (domain)
//  ├ Pumps (subsystem)      └ Motion (subsystem)
//  │ └ Turbo (component)
//  └ Gauges (subsystem)
const TREE = [
  slot("vacuum", null, "domain", "Vacuum"),
  slot("pumps", "vacuum", "subsystem", "Pumps"),
  slot("turbo", "pumps", "component", "Turbo"),
  slot("gauges", "vacuum", "subsystem", "Gauges"),
  slot("stage", null, "domain", "Stage"),
  slot("motion", "stage", "subsystem", "Motion"),
];
const labels = (choices: { label: string }[]) => choices.map((c) => c.label);

describe("where a slot may go", () => {
  it.each([
    ["a subsystem moves under a domain or subsystem that is not it, below it or its parent", "pumps", ["Vacuum > Gauges", "Stage", "Stage > Motion"]],
    ["a component moves under any other domain or subsystem", "turbo", ["Vacuum", "Vacuum > Gauges", "Stage", "Stage > Motion"]],
    ["a domain does not move", "vacuum", []],
  ])("%s", (_case, id, shown) => {
    expect(labels(moveChoices(TREE.find((s) => s.id === id)!, TREE))).toEqual(shown);
  });

  it.each([
    ["a subsystem merges into a slot that is not it, below it or a domain", "pumps", ["Vacuum > Gauges", "Stage > Motion"]],
    ["a component merges into any other slot but the domains", "turbo", ["Vacuum > Pumps", "Vacuum > Gauges", "Stage > Motion"]],
    ["a domain does not merge", "stage", []],
  ])("%s", (_case, id, shown) => {
    expect(labels(mergeChoices(TREE.find((s) => s.id === id)!, TREE))).toEqual(shown);
  });

  it("moves a node to every other slot, and to Unfiled only from a slot", () => {
    const node = { id: "n", title: "n", nodeType: "fact", verified: false, confidence: 0.9 };
    expect(nodeMoveChoices({ ...node, slotId: "turbo" }, TREE)).toMatchObject({ unfiled: true, slots: { length: 5 } });
    expect(nodeMoveChoices({ ...node, slotId: null }, TREE)).toMatchObject({ unfiled: false, slots: { length: 6 } });
  });
});

function seedModel(): void {
  addMachine(db, "acme-bw300", "Line 3 etcher");
  addSlot(db, "acme-bw300", { id: "vacuum", title: "Vacuum" });
  addSlot(db, "acme-bw300", { id: "pumps", title: "Pumps", parent_id: "vacuum", coverage: "documented" });
  addSlot(db, "acme-bw300", { id: "gauges", title: "Gauges", parent_id: "vacuum" });
  addSlot(db, "acme-bw300", { id: "stage", title: "Stage", origin: "prior" });
  insertNode(db, { id: "n-turbo", title: "Turbo pump", spine_slot_id: "pumps", source_page_start: 3, status: "approved" });
  insertNode(db, { id: "n-loose", title: "Loose fact", status: "approved", confidence: 0.3 });
  insertNode(db, { id: "n-old", title: "Archived fact", status: "archived" });
}

const rowOf = (title: string) => screen.getByRole("button", { name: title }).closest("li")!;
const openEditor = (title: string) => fireEvent.click(within(rowOf(title)).getByRole("button", { name: TREE_TEXTS.edit }));
const userOps = () => opsLog(db).filter((o) => o.source === "user").map((o) => o.op);

describe("MachineModelTree", () => {
  it("shows the machine, its domains folded with their counts, and the expected ones muted", async () => {
    seedModel();
    draw(<MachineModelTree />);
    await screen.findByText("Line 3 etcher");
    expect(screen.getByRole("button", { name: "Open Knowledge Graph" })).toBeTruthy();
    expect(within(rowOf("Vacuum")).getByText("1")).toBeTruthy();
    expect(within(rowOf("Stage")).getByText("0 docs")).toBeTruthy();
    // The whole title first (a long one is cut in the row), then why it is muted.
    expect(within(rowOf("Stage")).getByText("Stage").getAttribute("title")).toBe(`Stage\n${TREE_TEXTS.priorTip}`);
    expect(screen.queryByText("Turbo pump")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Vacuum" }));
    fireEvent.click(screen.getByRole("button", { name: "Pumps" }));
    expect(screen.getByText("Turbo pump")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Gauges" }));
    expect(screen.getByText(TREE_TEXTS.emptySlot)).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Unfiled" }));
    expect(within(screen.getByText("Loose fact").closest("li")!).getByText("stub")).toBeTruthy();
    expect(screen.queryByText("Archived fact")).toBeNull();
  });

  it("says when there is no machine, and when the machine has no model yet", async () => {
    const view = draw(<MachineModelTree />);
    await screen.findByText(TREE_TEXTS.nothing);
    view.unmount();
    queryClient.clear();
    addMachine(db, "acme-bw300", "Line 3 etcher");
    draw(<MachineModelTree />);
    await screen.findByText(TREE_TEXTS.noSlots);
  });

  it("sends each edit as its operation, from the user, and says what changed", async () => {
    seedModel();
    draw(<MachineModelTree />);
    await screen.findByText("Line 3 etcher");
    fireEvent.click(screen.getByRole("button", { name: "Vacuum" }));

    openEditor("Pumps");
    fireEvent.click(screen.getByRole("button", { name: TREE_TEXTS.rename }));
    fireEvent.change(screen.getByRole("textbox", { name: TREE_TEXTS.rename }), { target: { value: "  Pumping  " } });
    fireEvent.click(screen.getByRole("button", { name: TREE_TEXTS.save }));
    await waitFor(() => expect(toastTexts("success")).toEqual(["Renamed to Pumping"]));

    openEditor("Vacuum");
    fireEvent.click(screen.getByRole("button", { name: TREE_TEXTS.addSubsystem }));
    fireEvent.change(screen.getByPlaceholderText(TREE_TEXTS.subsystemName), { target: { value: "Load lock" } });
    fireEvent.click(screen.getByRole("button", { name: TREE_TEXTS.add }));
    await waitFor(() => expect(toastTexts("success")).toContain("Added Load lock"));

    await screen.findByRole("button", { name: "Gauges" });
    openEditor("Gauges");
    fireEvent.click(screen.getByRole("button", { name: TREE_TEXTS.moveTo }));
    fireEvent.change(screen.getByRole("combobox", { name: TREE_TEXTS.moveUnder }), { target: { value: "stage" } });
    await waitFor(() => expect(toastTexts("success")).toContain("Moved"));

    await screen.findByRole("button", { name: "Load lock" });
    openEditor("Load lock");
    fireEvent.click(screen.getByRole("button", { name: TREE_TEXTS.mergeInto }));
    fireEvent.change(screen.getByRole("combobox", { name: TREE_TEXTS.mergeHeading }), { target: { value: "pumps" } });
    await waitFor(() => expect(toastTexts("success")).toContain("Merged"));

    await screen.findByRole("button", { name: "Pumping" });
    openEditor("Pumping");
    fireEvent.click(screen.getByRole("button", { name: TREE_TEXTS.delete }));
    expect(screen.getByText('Delete "Pumping"? Its nodes return to Unfiled and its children move up one level.')).toBeTruthy();
    fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(toastTexts("success")).toContain("Deleted Pumping"));

    const added = (userOps()[1] as { id: string }).id;
    expect(userOps()).toEqual([
      { type: "rename", slotId: "pumps", title: "Pumping" },
      { type: "add", id: expect.stringMatching(/^[0-9a-f-]{36}$/), parentId: "vacuum", title: "Load lock", kind: "subsystem", origin: "user" },
      { type: "move", slotId: "gauges", newParentId: "stage" },
      { type: "merge", slotId: added, intoSlotId: "pumps" },
      { type: "remove", slotId: "pumps" },
    ]);
    expect(nodeSlot(db, "n-turbo")).toBeNull();
  });

  it("shows the first reason of a refused change", async () => {
    seedModel();
    draw(<MachineModelTree />);
    await screen.findByText("Line 3 etcher");
    fireEvent.click(screen.getByRole("button", { name: "Vacuum" }));
    openEditor("Gauges");
    fireEvent.click(screen.getByRole("button", { name: TREE_TEXTS.rename }));
    db.prepare("DELETE FROM spine_slots WHERE id = 'gauges'").run();
    fireEvent.change(screen.getByRole("textbox", { name: TREE_TEXTS.rename }), { target: { value: "Vacuum gauges" } });
    fireEvent.click(screen.getByRole("button", { name: TREE_TEXTS.save }));
    await waitFor(() => expect(toastTexts("error")).toEqual(["slot does not exist"]));
    expect(toastTexts("success")).toEqual([]);
  });

  it("marks a slot verified and back, and moves a node where the user puts it", async () => {
    seedModel();
    draw(<MachineModelTree />);
    await screen.findByText("Line 3 etcher");
    fireEvent.click(screen.getByRole("button", { name: "Vacuum" }));
    fireEvent.click(within(rowOf("Pumps")).getByRole("button", { name: TREE_TEXTS.verifyTip }));
    await waitFor(() => expect(toastTexts("success")).toEqual(["Pumps marked verified"]));
    await waitFor(() => expect(within(rowOf("Pumps")).getByText("verified")).toBeTruthy());
    // The word goes with the mark; the count column keeps counting.
    expect(within(rowOf("Pumps")).getByText("verified").closest("button")?.className).toBe("tree-check on");
    expect(rowOf("Pumps").querySelector(".tree-count")?.textContent).toMatch(/^\d+$/);
    fireEvent.click(within(rowOf("Pumps")).getByRole("button", { name: TREE_TEXTS.verifiedTip }));
    await waitFor(() => expect(toastTexts("success")).toContain("Pumps back to documented"));

    fireEvent.click(screen.getByRole("button", { name: "Unfiled" }));
    fireEvent.click(within(screen.getByText("Loose fact").closest("li")!).getByRole("button", { name: TREE_TEXTS.moveNode }));
    const choice = screen.getByRole("combobox", { name: TREE_TEXTS.moveTo });
    expect([...choice.querySelectorAll("option")].map((o) => o.textContent)).toEqual(["Move to...", "Stage", "Vacuum", "Vacuum > Gauges", "Vacuum > Pumps"]);
    fireEvent.change(choice, { target: { value: "gauges" } });
    await waitFor(() => expect(toastTexts("success")).toContain("Node moved"));
    expect(nodeSlot(db, "n-loose")).toBe("gauges");
    expect(JSON.parse(db.prepare("SELECT metadata FROM kb_nodes WHERE id = 'n-loose'").pluck().get() as string)).toMatchObject({ placed_by_user: true });
  });
});
