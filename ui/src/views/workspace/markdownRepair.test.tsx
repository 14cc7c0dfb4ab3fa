// The markdown check over a scripted workspace: the damaged notes it finds,
// the changes a repair would make, the repair itself (never over a file
// changed since the check), and how closing stops it.
import { act, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { formatDateTime } from "../../foundation/data/conventions/ago";
import { closeExplorerBench, openExplorerBench, settle, showSection, type ExplorerBench } from "./testing/explorerBench";

vi.mock("sonner", () => import("../spaces/testing/recordedToasts"));

let bench: ExplorerBench;
afterEach(closeExplorerBench);

const TABLE = "| Part | Torque |\n| --- | --- |\n| Bolt | 12 Nm |";
const OLDER = `# Pump\n\nIntro\n\n${TABLE}\n\nEnd\n`;
const DAMAGED = "# Pump\n\nIntro, edited since\n\nPartTorqueBolt12 Nm\n\nEnd\n\n- \\[ \\] check the seal\n";
const REPAIRED = `# Pump\n\nIntro, edited since\n\n${TABLE}\n\nEnd\n\n- [ ] check the seal\n`;

function damagedWorkspace(extra: Record<string, string> = {}) {
  bench = openExplorerBench({ "notes/pump.md": DAMAGED, "notes/sound.md": "# Fine\n\n| a | b |\n| - | - |\n", "old.markdown": "See \\[\\[Pump\\]\\]\n", ...extra });
  bench.ws.versions.set("notes/pump.md", [{ id: "v1", time: "2026-04-01T08:30:00Z", content: OLDER }]);
}

async function openCheck() {
  await showSection();
  await bench.user.click(screen.getByRole("button", { name: "Check markdown files" }));
  await settle();
  return screen.getByRole("dialog", { name: "Check markdown files" });
}

const damagedPaths = (dialog: HTMLElement) => within(dialog).queryAllByRole("listitem").map((li) => li.querySelector("span")?.textContent);

describe("the markdown check", () => {
  it("lists each damaged file with what its repair fixes, and shows the changes shortened", async () => {
    damagedWorkspace();
    const dialog = await openCheck();
    expect(within(dialog).getByText(/^Finds files an earlier version of Zelt damaged/)).toBeTruthy();
    expect(damagedPaths(dialog)).toEqual(["notes/pump.md", "old.markdown"]);
    expect(within(dialog).getByText(`Fixes a table and a task box, from the version of ${formatDateTime("2026-04-01T08:30:00Z")}.`)).toBeTruthy();
    expect(within(dialog).getByText("Fixes a wiki link or citation.")).toBeTruthy();

    await bench.user.click(within(dialog).getByRole("button", { name: "Show the changes to notes/pump.md" }));
    const lines = within(dialog)
      .getAllByRole("listitem")
      .filter((li) => li.parentElement?.getAttribute("role") === "list")
      .map((li) => li.textContent);
    // Unchanged lines next to a change stay (a blank one shows as a blank); the rest become "…".
    expect(lines).toEqual([
      "…",
      " ",
      "-PartTorqueBolt12 Nm",
      "+| Part | Torque |",
      "+| --- | --- |",
      "+| Bolt | 12 Nm |",
      " ",
      "…",
      " ",
      "-- \\[ \\] check the seal",
      "+- [ ] check the seal",
    ]);
    expect(within(dialog).getByRole("button", { name: "Hide the changes to notes/pump.md" }).textContent).toBe("Hide changes");
  });

  it("repairs a file with reason agent, so the text before stays a version, and tells the views of the file", async () => {
    damagedWorkspace();
    const restored: unknown[] = [];
    const hear = (e: Event) => restored.push((e as CustomEvent).detail);
    window.addEventListener("zelt:workspace-file-restored", hear);
    const dialog = await openCheck();
    await bench.user.click(within(dialog).getByRole("button", { name: "Repair notes/pump.md" }));
    await settle();
    window.removeEventListener("zelt:workspace-file-restored", hear);
    expect(bench.ws.text("notes/pump.md")).toBe(REPAIRED);
    expect(bench.bridge.callsOf("ws_write").map((c) => (c.args as { args: { reason: string } }).args.reason)).toEqual(["agent"]);
    expect(bench.ws.versions.get("notes/pump.md")?.[0]?.content).toBe(DAMAGED);
    expect(restored).toEqual([{ path: "notes/pump.md" }]);
    expect(bench.toasts).toEqual(["success: Repaired notes/pump.md"]);
    const done = within(dialog).getByRole("button", { name: "notes/pump.md repaired" });
    expect([done.textContent, (done as HTMLButtonElement).disabled]).toEqual(["Repaired", true]);
  });

  it("does not write a file changed since the check", async () => {
    damagedWorkspace();
    const dialog = await openCheck();
    bench.ws.put({ "notes/pump.md": `${DAMAGED}A line typed meanwhile\n` });
    await bench.user.click(within(dialog).getByRole("button", { name: "Repair notes/pump.md" }));
    await settle();
    expect(bench.bridge.callsOf("ws_write")).toEqual([]);
    expect(bench.toasts).toEqual(["error: notes/pump.md changed since the check. Run the check again."]);
    expect(within(dialog).getByRole("button", { name: "Repair notes/pump.md" }).textContent).toBe("Repair");
  });

  it("says when nothing is damaged, and a failed listing", async () => {
    bench = openExplorerBench({ "a.md": "# Fine\n" });
    let dialog = await openCheck();
    expect(within(dialog).getByText("No damaged markdown files found.")).toBeTruthy();
    await bench.user.click(within(dialog).getByRole("button", { name: "Close" }));
    bench.ws.failing.set("ws_search", "Permission denied");
    await bench.user.click(screen.getByRole("button", { name: "Check markdown files" }));
    await settle();
    dialog = screen.getByRole("dialog", { name: "Check markdown files" });
    expect(within(dialog).getByText("The check failed: Permission denied")).toBeTruthy();
  });

  it("reads at most three files at once, in order, with its progress", async () => {
    const notes: Record<string, string> = {};
    for (let i = 0; i < 10; i++) notes[`n${i}.md`] = "# Fine\n";
    bench = openExplorerBench(notes);
    bench.ws.holdReads();
    const dialog = await openCheck();
    expect(bench.ws.heldCount).toBe(3);
    expect(within(dialog).getByText("Checked 0 of 10 files")).toBeTruthy();
    const readOrder = () => bench.bridge.callsOf("ws_read").map((c) => (c.args as { args: { path: string } }).args.path.split("/").pop());
    expect(readOrder()).toEqual(["n0.md", "n1.md", "n2.md"]);
    for (let round = 0; round < 4; round++) {
      bench.ws.releaseAll();
      bench.ws.holdReads();
      await settle();
    }
    bench.ws.releaseAll();
    await settle();
    expect(bench.ws.mostAtOnce).toBe(3);
    expect(readOrder()).toEqual(["n0.md", "n1.md", "n2.md", "n3.md", "n4.md", "n5.md", "n6.md", "n7.md", "n8.md", "n9.md"]);
    expect(within(dialog).getByText("No damaged markdown files found.")).toBeTruthy();
  });

  it("stops taking files when closed, and keeps the keyboard inside until then", async () => {
    const notes: Record<string, string> = {};
    for (let i = 0; i < 10; i++) notes[`n${i}.md`] = "# Fine\n";
    bench = openExplorerBench(notes);
    bench.ws.holdReads();
    await showSection();
    const opener = screen.getByRole("button", { name: "Check markdown files" });
    await bench.user.click(opener);
    await settle();
    const close = screen.getByRole("button", { name: "Close" });
    expect(document.activeElement).toBe(close);
    await bench.user.tab();
    expect(document.activeElement).toBe(close);
    await bench.user.tab({ shift: true });
    expect(document.activeElement).toBe(close);
    await bench.user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(document.activeElement).toBe(opener);
    act(() => bench.ws.releaseAll());
    await settle();
    expect(bench.bridge.callsOf("ws_read")).toHaveLength(3);
    expect(bench.ws.heldCount).toBe(0);
  });
});
