// The versions dialog: its list, what choosing a version would change, and a
// restore that asks first, then refreshes its caller and closes.
import { act, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { ME, signIn } from "../../test/fixtures";
import { describeVersion } from "../../versions";
import { VersionsButton } from "./VersionsButton";
import { VersionsDialog } from "./VersionsDialog";

const LOCAL = { source: "local", id: "v2", time: "2025-03-04T10:30:00.000Z", who: "Ana", reason: "user", size: 120 };
const SYNCED = { source: "sync", id: "0123456789abcdef0123456789abcdef01234567", time: "2025-03-01T08:00:00Z", who: "Ben", reason: "", size: 5_000 };
const NODE = { kind: "record", table: "kb_nodes", record_id: "n1" } as const;
const rowWith = (content: string) => JSON.stringify({ id: "n1", title: "Pump", content });

let bridge: FakeBridge;
beforeEach(() => {
  signIn();
  bridge = installFakeBridge()
    .on("versions_list", () => [LOCAL, SYNCED])
    .on("versions_content", (a: { args: { id: string } }) => (a.args.id === "v2" ? rowWith("line one\nold line") : rowWith("line one\nnow")))
    .on("versions_restore", () => null);
});
afterEach(() => uninstallFakeBridge());

const entry = (who: string) => screen.getByRole("button", { name: new RegExp(`^${who}, `) });

describe("the versions dialog", () => {
  it("lists each version with who, when, where it is kept and its size", async () => {
    render(<VersionsDialog target={NODE} title="Pump" currentText="line one\nnow" onClose={() => {}} />);
    expect(screen.getByRole("dialog", { name: "Versions of Pump" })).toBeTruthy();
    expect(screen.getByText("Loading")).toBeTruthy();
    await screen.findByText(describeVersion(LOCAL));
    expect(entry("Ana").textContent).toBe(`${describeVersion(LOCAL)}on this laptop, 120 B`);
    expect(entry("Ben").textContent).toBe(`${describeVersion(SYNCED)}synced, 5 KB`);
    expect(screen.getByText("Pick a version to see what would change.")).toBeTruthy();
    expect(bridge.callsOf("versions_list")[0].args).toEqual({ args: { org_id: ME, kind: "record", table: "kb_nodes", record_id: "n1", path: null } });
  });

  it("says when nothing is kept yet, and shows a failed listing in red", async () => {
    bridge.on("versions_list", () => []);
    const { unmount } = render(<VersionsDialog target={NODE} title="Pump" onClose={() => {}} />);
    await screen.findByText(/^No earlier versions yet\. Zelt keeps one before each of its own edits/);
    unmount();
    bridge.on("versions_list", () => {
      throw "That version store cannot be read";
    });
    render(<VersionsDialog target={NODE} title="Pump" onClose={() => {}} />);
    await screen.findByText("That version store cannot be read");
  });

  it("shows the chosen version's content field against the current text, or that it is the same", async () => {
    render(<VersionsDialog target={NODE} title="Pump" currentText={"line one\nnow"} onClose={() => {}} />);
    fireEvent.click(await screen.findByText(describeVersion(LOCAL)));
    await screen.findByText("Lines removed are the current text; lines added come back with this version.");
    const lines = within(document.querySelector(".versions-diff") as HTMLElement).getAllByRole("listitem").map((l) => l.textContent);
    expect(lines).toEqual([" line one", "-now", "+old line"]);
    fireEvent.click(entry("Ben"));
    await screen.findByText("Same text as now.");
  });

  it("shows a file's version whole when there is no current text", async () => {
    bridge.on("versions_content", () => "# Notes\nkept");
    render(<VersionsDialog target={{ kind: "file", path: "notes/a.md" }} title="a.md" onClose={() => {}} />);
    fireEvent.click(await screen.findByText(describeVersion(LOCAL)));
    await waitFor(() => expect(document.querySelector(".versions-diff")?.textContent).toBe(" # Notes kept"));
  });

  it("asks before restoring, then refreshes the caller and closes", async () => {
    const refreshed = vi.fn();
    render(<VersionsButton target={NODE} title="Pump" currentText="line one\nnow" onRestored={refreshed} />);
    fireEvent.click(screen.getByRole("button", { name: "Versions" }));
    fireEvent.click(await screen.findByText(describeVersion(LOCAL)));
    await screen.findByText("Lines removed are the current text; lines added come back with this version.");
    fireEvent.click(screen.getByRole("button", { name: "Restore this version" }));
    const question = screen.getByRole("alertdialog");
    expect(question.textContent).toContain(`Bring back this version (${describeVersion(LOCAL)})? The current version is kept too, so this can be undone.`);
    expect(bridge.callsOf("versions_restore")).toEqual([]);
    await act(async () => fireEvent.click(within(question).getByRole("button", { name: "Restore" })));
    await waitFor(() => expect(refreshed).toHaveBeenCalledTimes(1));
    expect(bridge.callsOf("versions_restore")[0].args).toEqual({
      args: { org_id: ME, source: "local", id: "v2", kind: "record", table: "kb_nodes", record_id: "n1", path: null },
    });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("keeps the dialog open with the failure in red when a restore fails", async () => {
    bridge.on("versions_restore", () => {
      throw "That version is no longer kept";
    });
    const closed = vi.fn();
    render(<VersionsDialog target={NODE} title="Pump" currentText="x" onClose={closed} />);
    fireEvent.click(await screen.findByText(describeVersion(LOCAL)));
    await screen.findByText("Lines removed are the current text; lines added come back with this version.");
    fireEvent.click(screen.getByRole("button", { name: "Restore this version" }));
    await act(async () => fireEvent.click(within(screen.getByRole("alertdialog")).getByRole("button", { name: "Restore" })));
    await screen.findByText("That version is no longer kept");
    expect(closed).not.toHaveBeenCalled();
  });

  it("closes on Escape and Close, but Escape over its question only cancels the question", async () => {
    const closed = vi.fn();
    render(<VersionsDialog target={NODE} title="Pump" currentText="x" onClose={closed} />);
    fireEvent.click(await screen.findByText(describeVersion(LOCAL)));
    await screen.findByText("Lines removed are the current text; lines added come back with this version.");
    fireEvent.click(screen.getByRole("button", { name: "Restore this version" }));
    act(() => void fireEvent.keyDown(window, { key: "Escape" }));
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(closed).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: "Escape" });
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(closed).toHaveBeenCalledTimes(2);
  });
});
