// The page view over a scripted workspace: what each kind of file shows, the
// edit buffer with its guard against changes made elsewhere, "Open in App",
// and the three hidden page views the stage keeps alive.
import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { queryClient, workspaceKeys } from "../../../foundation/data";
import { PAGE_VIEWS_KEPT } from "../../../foundation/shell/frame/keepAlive";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { ME } from "../../../test/fixtures";
import { absolutePath, closePageViewBench, openFile, openPageViewBench, renderStage, settle, type PageViewBench } from "../testing/pageViewBench";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

let bench: PageViewBench;
afterEach(closePageViewBench);

async function show(files: Record<string, string | Uint8Array>, path: string) {
  bench = openPageViewBench(files);
  renderStage();
  openFile(path);
  await settle();
}

/** Another program changed the file: the workspace is read again. */
async function changeOnDisk(path: string, text: string) {
  bench.ws.put({ [path]: text });
  await act(() => queryClient.invalidateQueries({ queryKey: workspaceKeys.all }));
  await settle();
}

const sourceField = (name = "File contents") => screen.getByRole("textbox", { name }) as HTMLTextAreaElement;
const saveButton = () => screen.queryByRole("button", { name: "Save" }) as HTMLButtonElement | null;

function csvOf(dataRows: number): string {
  const lines = [' "time" , pressure ', ""];
  for (let i = 1; i <= dataRows; i++) lines.push(`r${i},"${i * 2}"`);
  return lines.join("\r\n") + "\r\n";
}

describe("what a file shows", () => {
  it.each([
    [250, 200, "Showing first 200 rows of 250"],
    [200, 200, null],
  ])("a CSV of %i data lines shows the header and %i rows", async (lines, rows, note) => {
    await show({ "logs/run.csv": csvOf(lines) }, "logs/run.csv");
    const table = screen.getByRole("table");
    expect(within(table).getAllByRole("columnheader").map((h) => h.textContent)).toEqual(["time", "pressure"]);
    const body = within(table).getAllByRole("row").slice(1);
    expect(body).toHaveLength(rows);
    expect(within(body[rows - 1]).getAllByRole("cell").map((c) => c.textContent)).toEqual([`r${rows}`, String(rows * 2)]);
    if (note) expect(screen.getByText(note)).toBeTruthy();
    else expect(screen.queryByText(/Showing first/)).toBeNull();
    // Finding 200 rows by their role takes jsdom a few seconds.
  }, 20_000);

  it("shows the header with the path and the size, text in a plain text area, and a picture whole", async () => {
    await show({ "notes/run.txt": "pressure 4 mTorr\n", "img/chamber.png": new Uint8Array(1536) }, "notes/run.txt");
    expect(screen.getByText("notes/run.txt")).toBeTruthy();
    expect(screen.getByText("17 B")).toBeTruthy();
    expect(sourceField().value).toBe("pressure 4 mTorr\n");
    openFile("img/chamber.png");
    await settle();
    expect(screen.getByRole("img", { name: "chamber.png" })).toBeTruthy();
    expect(screen.getByText("1.5 KB")).toBeTruthy();
  });

  it("shows a PDF as the pictures of its pages, drawn from its absolute path, with the size from its folder", async () => {
    await show({ "manuals/pump.pdf": "%PDF-1.4 stand-in" }, "manuals/pump.pdf");
    const absolute = absolutePath(ME, "manuals/pump.pdf");
    expect(bench.bridge.callsOf("ws_read_binary")).toEqual([]);
    expect(bench.bridge.callsOf("doc_read_units")[0].args).toMatchObject({ args: { path: absolute } });
    expect(screen.getByLabelText("Document preview")).toBeTruthy();
    expect(screen.getByText("17 B")).toBeTruthy();
  });

  it("offers the system's application for other kinds, first by the workspace path, then by the absolute path", async () => {
    await show({ "reports/plan.docx": "PK stand-in" }, "reports/plan.docx");
    expect(screen.getByText("plan.docx", { selector: ".page-other-name" })).toBeTruthy();
    expect(screen.getByText("11 B (application/octet-stream)")).toBeTruthy();
    bench.bridge.on("file_open_native", ({ args }: { args: { path: string } }) => {
      if (!args.path.startsWith("/")) throw "Not found: reports/plan.docx";
      return null;
    });
    await bench.user.click(screen.getByRole("button", { name: "Open in System Application" }));
    await settle();
    expect(bench.bridge.callsOf("file_open_native").map((c) => (c.args as { args: { path: string } }).args.path)).toEqual([
      "reports/plan.docx",
      absolutePath(ME, "reports/plan.docx"),
    ]);
    bench.bridge.on("file_open_native", () => {
      throw "Refusing to open unsupported file type: .docx";
    });
    await bench.user.click(screen.getByRole("button", { name: "Open in App" }));
    await settle();
    expect(bench.toasts).toContain("error: Could not open: Refusing to open unsupported file type: .docx");
  });

  it("says when the file cannot be read", async () => {
    await show({}, "notes/gone.txt");
    expect(screen.getByText("Loading...")).toBeTruthy();
    // The cache tries a failed read once more after a second.
    expect(await screen.findByText(`Failed to load file: File not found: ${ME}/notes/gone.txt`, {}, { timeout: 8000 })).toBeTruthy();
  }, 15_000);
});

describe("editing a source", () => {
  it("guards an edit against a change made elsewhere: the banner, Save held back, and Keep my edits", async () => {
    await show({ "notes/run.txt": "first\n" }, "notes/run.txt");
    expect(saveButton()).toBeNull();
    await bench.user.type(sourceField(), "mine ");
    expect(saveButton()!.disabled).toBe(false);
    expect(useTabStore.getState().tabs[0]).toMatchObject({ isDirty: true, isPreview: false });

    await changeOnDisk("notes/run.txt", "theirs\n");
    expect(screen.getByRole("alert").textContent).toContain("This file changed on disk while you were editing it (Zelt, or another window).");
    expect(saveButton()!.disabled).toBe(true);
    expect(saveButton()!.title).toBe("Resolve the change below first");
    expect(sourceField().value).toBe("first\nmine ");

    await bench.user.click(screen.getByRole("button", { name: "Keep my edits" }));
    expect(screen.queryByRole("alert")).toBeNull();
    expect(saveButton()!.disabled).toBe(false);
    await bench.user.click(saveButton()!);
    await settle();
    expect(bench.ws.text("notes/run.txt")).toBe("first\nmine ");
    expect(bench.bridge.callsOf("ws_write").map((c) => (c.args as { args: { reason: string } }).args.reason)).toEqual(["user"]);
    expect(bench.toasts).toContain("success: Saved");
    expect(saveButton()).toBeNull();
    expect(screen.queryByRole("alert")).toBeNull();
    expect(useTabStore.getState().tabs[0].isDirty).toBe(false);
  });

  it("drops the edits on Load the new version, and shows a change elsewhere at once when there were no edits", async () => {
    await show({ "notes/run.txt": "first\n" }, "notes/run.txt");
    await bench.user.type(sourceField(), "mine");
    await changeOnDisk("notes/run.txt", "second\n");
    await bench.user.click(screen.getByRole("button", { name: "Load the new version" }));
    expect(sourceField().value).toBe("second\n");
    expect(saveButton()).toBeNull();

    await changeOnDisk("notes/run.txt", "third\n");
    expect(screen.queryByRole("alert")).toBeNull();
    expect(sourceField().value).toBe("third\n");
  });

  it("says what failed when the save does not go through, and keeps the edits", async () => {
    await show({ "notes/run.txt": "first\n" }, "notes/run.txt");
    await bench.user.type(sourceField(), "x");
    bench.ws.failing.set("ws_write", "Disk full");
    await bench.user.click(saveButton()!);
    await settle();
    expect(bench.toasts).toEqual(["error: Could not save: Disk full"]);
    expect(sourceField().value).toBe("first\nx");
    expect(saveButton()!.disabled).toBe(false);
  });
});

describe("the page views kept alive", () => {
  it(`keeps ${PAGE_VIEWS_KEPT} hidden page views; a fourth drops the oldest hidden one, unless it holds unsaved edits`, async () => {
    const files = Object.fromEntries(["a", "b", "c", "d", "e"].map((n) => [`${n}.txt`, `${n}\n`]));
    bench = openPageViewBench(files);
    renderStage();
    const fields: Record<string, HTMLTextAreaElement> = {};
    for (const n of ["a", "b", "c", "d"]) {
      openFile(`${n}.txt`);
      await settle();
      fields[n] = sourceField();
    }
    fireEvent.change(fields.a, { target: { value: "a edited" } });
    fireEvent.change(fields.c, { target: { value: "c edited" } });
    // Shown now: d; hidden and alive: c, b, a.
    expect(document.querySelectorAll(".kept-view")).toHaveLength(PAGE_VIEWS_KEPT + 1);

    // e shown: d, c and b are the three hidden ones; a stays for its edits.
    openFile("e.txt");
    await settle();
    expect(document.querySelectorAll(".kept-view")).toHaveLength(5);
    act(() => useTabStore.getState().setActiveTab("ws-a.txt"));
    await settle();
    expect(sourceField()).toBe(fields.a);
    expect(fields.a.value).toBe("a edited");

    // a shown: e, d and c are the three hidden ones; b, without edits, is dropped and built afresh later.
    expect(fields.b.isConnected).toBe(false);
    expect(fields.c.value).toBe("c edited");
    act(() => useTabStore.getState().setActiveTab("ws-b.txt"));
    await settle();
    expect(sourceField()).not.toBe(fields.b);
    expect(sourceField().value).toBe("b\n");
  });
});
