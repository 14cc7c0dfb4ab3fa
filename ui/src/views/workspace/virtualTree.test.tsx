// A folder of thousands of entries: the tree puts only the rows in sight into
// the page, scrolls to the last entry, and its rows still take drops.
import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { useWorkspaceTreeStore } from "../../foundation/stores/workspaceTreeStore";
import { DragData } from "./testing/dragData";
import { closeExplorerBench, openExplorerBench, settle, showSection, VIEWPORT, type ExplorerBench } from "./testing/explorerBench";

vi.mock("sonner", () => import("../spaces/testing/recordedToasts"));

let bench: ExplorerBench;
afterEach(closeExplorerBench);

const ENTRIES = 5_000;
const name = (i: number) => `log-${String(i).padStart(4, "0")}.csv`;
const rowsInPage = () => [...document.querySelectorAll("[data-path]")].map((row) => row.getAttribute("data-path"));

describe("a folder of 5,000 entries", () => {
  it("puts only the visible rows in the page, and scrolling to the end shows the last entry", async () => {
    const files: Record<string, string> = { "readme.md": "" };
    for (let i = 0; i < ENTRIES; i++) files[`logs/${name(i)}`] = "";
    bench = openExplorerBench(files);
    useWorkspaceTreeStore.setState({ expandedPaths: new Set(["logs"]) });
    await showSection();
    const shown = rowsInPage();
    expect(shown.slice(0, 3)).toEqual(["logs", `logs/${name(0)}`, `logs/${name(1)}`]);
    expect(shown.length).toBeGreaterThanOrEqual(VIEWPORT.viewportHeight / VIEWPORT.itemHeight);
    expect(shown.length).toBeLessThan(40);

    const scroller = screen.getByRole("button", { name: "logs" }).closest("[data-virtuoso-scroller]") as HTMLElement;
    act(() => {
      scroller.scrollTop = (ENTRIES + 2) * VIEWPORT.itemHeight;
      fireEvent.scroll(scroller);
    });
    await settle();
    const atEnd = rowsInPage();
    expect(atEnd).toContain("readme.md");
    expect(atEnd).toContain(`logs/${name(ENTRIES - 1)}`);
    expect(atEnd).not.toContain(`logs/${name(0)}`);
    expect(atEnd.length).toBeLessThan(40);

    // A row drawn after the scroll takes a drop like any other.
    const data = new DragData([new File(["x"], "new.csv")]);
    fireEvent.drop(screen.getByRole("button", { name: name(ENTRIES - 1) }).closest("[data-path]")!, { dataTransfer: data });
    await settle();
    expect(bench.ws.files.has("logs/new.csv")).toBe(true);
  });
});
