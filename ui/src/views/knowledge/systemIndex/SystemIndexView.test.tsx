// The System Index tab: machine cards folded until asked, stale badges, pins,
// an edit that keeps only the pins still present, the rename and its
// refusals, the share or hand-over, and focus requests.
import { fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { PAGE_EVENTS } from "../../../foundation/shell/page/pageEvents";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { addIndexRow } from "../../../knowledge/index/testing/indexTestMachine";
import { requestIndexFocus } from "../../../knowledge/index";
import { addSpace, insertRow, ME, TEAM } from "../../../test/fixtures";
import { button, closeKnowledgeViewBench, openKnowledgeViewBench, renderView, settle, type KnowledgeViewBench } from "../testing/knowledgeViewBench";
import { SystemIndexView } from "./SystemIndexView";

let bench: KnowledgeViewBench;
beforeEach(() => {
  bench = openKnowledgeViewBench();
  for (const [key, name] of [["bw300", "Line 3 etcher"], ["bw400", "Line 4 etcher"]]) {
    insertRow(bench.db, "equipment_registry", { id: `reg-${key}`, org_id: ME, equipment_key: key, display_name: name });
  }
  addIndexRow(bench.db, "bw300", "root", {
    id: "root3", display_name: "Line 3 etcher", version: 4, stale: 1, pinned_sections: ["Identity"],
    content_md: "## Identity\nA two-chamber etcher.\n\n## Vacuum\nTurbo pumps on both chambers.",
  });
  addIndexRow(bench.db, "bw300", "area:vacuum", { id: "area3", title: "Vacuum", stale: 1, content_md: "## Pumps\nTwo turbo pumps." });
  addIndexRow(bench.db, "bw400", "root", { id: "root4", display_name: "Line 4 etcher", content_md: "## Identity\nThe newer line." });
});
afterEach(() => closeKnowledgeViewBench());

async function show() {
  renderView(<SystemIndexView />);
  await settle();
}

const card = (name: string) => screen.getByRole("region", { name });
const pins = (id: string) => JSON.parse(String(bench.db.prepare("SELECT pinned_sections FROM knowledge_indexes WHERE id = ?").pluck().get(id)));

describe("the System Index tab", () => {
  it("shows one folded card per machine with its badges and facts", async () => {
    await show();
    expect(screen.getByRole("heading", { name: "System Index" })).toBeTruthy();
    expect(screen.getByText("What Zelt knows about your equipment. This overview rides along in every conversation.")).toBeTruthy();
    expect(screen.getByText("System Index: what Zelt knows about your machines")).toBeTruthy();
    const line3 = card("Line 3 etcher");
    expect(within(line3).getByText("may lag latest doc").title).toBe("The last update to this index failed; it will retry on the next document ingest");
    expect(within(line3).getByText("1 sub-index may lag")).toBeTruthy();
    expect(within(line3).getByText(/^1 sub-index · v4 · /)).toBeTruthy();
    expect(within(card("Line 4 etcher")).getByText(/^v1 · /)).toBeTruthy();
    expect(screen.queryByText("A two-chamber etcher.")).toBeNull();

    fireEvent.click(within(line3).getByRole("button", { name: /^Line 3 etcher/ }));
    expect(within(line3).getByText("A two-chamber etcher.")).toBeTruthy();
    expect(within(line3).queryByText("1 sub-index may lag")).toBeNull();
    const area = within(line3).getByRole("region", { name: "Vacuum" });
    expect(within(area).getByText("index:vacuum")).toBeTruthy();
    expect(within(area).getByText("may lag")).toBeTruthy();
    fireEvent.click(within(area).getByRole("button", { name: /^Vacuum/ }));
    expect(within(area).getByText("Two turbo pumps.")).toBeTruthy();
  });

  it("says so when no machine has an index yet", async () => {
    bench.db.prepare("DELETE FROM knowledge_indexes").run();
    await show();
    expect(screen.getByText(/^No machine has a System Index yet\./)).toBeTruthy();
  });

  it("pins and unpins a section by its chip", async () => {
    await show();
    fireEvent.click(within(card("Line 3 etcher")).getByRole("button", { name: /^Line 3 etcher/ }));
    const vacuum = within(card("Line 3 etcher")).getByRole("button", { name: "Vacuum", pressed: false });
    expect(vacuum.title).toBe("Click to pin: automatic merges will never rewrite this section.");
    fireEvent.click(vacuum);
    await settle();
    expect(pins("root3")).toEqual(["Identity", "Vacuum"]);
    const identity = within(card("Line 3 etcher")).getByRole("button", { name: "Identity", pressed: true });
    expect(identity.title).toBe("Pinned: automatic merges reproduce this section verbatim. Click to unpin.");
    fireEvent.click(identity);
    await settle();
    expect(pins("root3")).toEqual(["Vacuum"]);
  });

  it("saves an edit of the stored text, keeping only the pins whose headings are still there", async () => {
    await show();
    const line3 = card("Line 3 etcher");
    fireEvent.click(within(line3).getByRole("button", { name: /^Line 3 etcher/ }));
    fireEvent.click(within(line3).getAllByRole("button", { name: "Edit" })[0]);
    const text = within(line3).getByRole("textbox", { name: "The index text of Line 3 etcher" }) as HTMLTextAreaElement;
    expect(text.value).toBe("## Identity\nA two-chamber etcher.\n\n## Vacuum\nTurbo pumps on both chambers.");
    fireEvent.change(text, { target: { value: "## Machine\nA two-chamber etcher.\n\n## Vacuum\nTurbo pumps." } });
    fireEvent.click(within(line3).getByRole("button", { name: "Save" }));
    await settle();
    expect(bench.db.prepare("SELECT content_md FROM knowledge_indexes WHERE id = 'root3'").pluck().get()).toBe("## Machine\nA two-chamber etcher.\n\n## Vacuum\nTurbo pumps.");
    expect(pins("root3")).toEqual([]);
    expect(bench.bridge.callsOf("versions_snapshot_record")[0].args).toMatchObject({ args: { table: "knowledge_indexes", record_id: "root3", reason: "user" } });
    expect(within(line3).getByText("Turbo pumps.")).toBeTruthy();
  });

  it("renames a machine, and shows a refusal under the card's header", async () => {
    const changed: unknown[] = [];
    const hear = (e: Event) => changed.push(e.type);
    window.addEventListener(PAGE_EVENTS.workspaceChanged, hear);
    await show();
    const line3 = card("Line 3 etcher");
    fireEvent.click(within(line3).getByRole("button", { name: "Rename this machine" }));
    fireEvent.change(within(line3).getByRole("textbox", { name: "New name of the machine" }), { target: { value: "Line 4 etcher" } });
    fireEvent.click(within(line3).getByRole("button", { name: "Save" }));
    await settle();
    expect(within(line3).getByText('Another machine is already called "Line 4 etcher". If they are the same machine, merge them instead.')).toBeTruthy();

    fireEvent.change(within(line3).getByRole("textbox", { name: "New name of the machine" }), { target: { value: "Etcher 3" } });
    fireEvent.click(within(line3).getByRole("button", { name: "Save" }));
    await settle(10);
    window.removeEventListener(PAGE_EVENTS.workspaceChanged, hear);
    expect(bench.db.prepare("SELECT display_name FROM equipment_registry WHERE equipment_key = 'bw300'").pluck().get()).toBe("Etcher 3");
    expect(changed).toEqual([PAGE_EVENTS.workspaceChanged]);
    expect(await screen.findByRole("region", { name: "Etcher 3" })).toBeTruthy();
    expect(screen.queryByText(/Another machine is already called/)).toBeNull();
  });

  it("closes the rename on Escape without renaming", async () => {
    await show();
    const line3 = card("Line 3 etcher");
    fireEvent.click(within(line3).getByRole("button", { name: "Rename this machine" }));
    const field = within(line3).getByRole("textbox", { name: "New name of the machine" });
    fireEvent.change(field, { target: { value: "Other" } });
    fireEvent.keyDown(field, { key: "Escape" });
    expect(within(line3).queryByRole("textbox")).toBeNull();
    expect(bench.db.prepare("SELECT display_name FROM equipment_registry WHERE equipment_key = 'bw300'").pluck().get()).toBe("Line 3 etcher");
  });

  it("offers the share in the personal space and the hand-over in a team space", async () => {
    const opened: unknown[] = [];
    const share = (e: Event) => opened.push(["share", (e as CustomEvent).detail]);
    const handOver = (e: Event) => opened.push(["hand-over", (e as CustomEvent).detail]);
    window.addEventListener(PAGE_EVENTS.openShareMachine, share);
    window.addEventListener(PAGE_EVENTS.openHandOver, handOver);
    await show();
    const shareButton = within(card("Line 3 etcher")).getByRole("button", { name: "Share this machine with a team" });
    expect(shareButton.title).toBe("Share this machine with a team. It moves into the team space, with its documents, knowledge and cases.");
    fireEvent.click(shareButton);

    closeKnowledgeViewBench();
    bench = openKnowledgeViewBench();
    addSpace(bench.db, TEAM);
    addIndexRow(bench.db, "bw500", "root", { display_name: "Line 5 etcher" }, TEAM);
    useSpaceStore.getState().setCurrentSpace(TEAM, "team");
    await show();
    expect(button("Share this machine with a team")).toBeUndefined();
    fireEvent.click(button("Hand this machine over to a colleague")!);
    window.removeEventListener(PAGE_EVENTS.openShareMachine, share);
    window.removeEventListener(PAGE_EVENTS.openHandOver, handOver);
    expect(opened).toEqual([
      ["share", { equipmentKey: "bw300", name: "Line 3 etcher" }],
      ["hand-over", { kind: "machine", equipmentKey: "bw500", name: "Line 5 etcher" }],
    ]);
  });

  it("unfolds the machine of a focus request made before the tab opened, and of one made while it is open", async () => {
    requestIndexFocus("bw400");
    await show();
    expect(within(card("Line 4 etcher")).getByText("The newer line.")).toBeTruthy();
    expect(within(card("Line 3 etcher")).queryByText("A two-chamber etcher.")).toBeNull();

    requestIndexFocus("bw300");
    await settle();
    expect(within(card("Line 3 etcher")).getByText("A two-chamber etcher.")).toBeTruthy();
    // Folded again by hand, a new request for it opens it again.
    fireEvent.click(within(card("Line 3 etcher")).getByRole("button", { name: /^Line 3 etcher/ }));
    expect(within(card("Line 3 etcher")).queryByText("A two-chamber etcher.")).toBeNull();
    requestIndexFocus("bw300");
    await settle();
    expect(within(card("Line 3 etcher")).getByText("A two-chamber etcher.")).toBeTruthy();
  });
});
