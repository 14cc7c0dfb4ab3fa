// The photo document builder: the 100-photo cap, the order of a batch, the
// running stems, turning pages, the document made from the pages, and the
// staging folder removed when the builder is left.
import { fireEvent, screen, waitFor } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../../foundation/native/fakeBridge";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { shown } from "../../spaces/testing/recordedToasts";
import { PHOTO_TEXTS, UPLOAD_TEXTS } from "../shared/texts";
import { closeDocumentsBench, draw, ME, openDocumentsBench } from "../testing/documentsBench";
import { UploadTab } from "../upload/UploadTab";
import { movePage, orderBatch, rotatedOnce, stemOf, type PhotoPage } from "./photoPages";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

let db: Database;
let bridge: FakeBridge;
/** What the next "Add photos" picks. */
let picks: string[][];
/** Capture times by file name; a name missing has none. */
let times: Record<string, string>;

beforeEach(() => {
  ({ db, bridge } = openDocumentsBench());
  picks = [];
  times = {};
  bridge
    .on("plugin:dialog|open", () => picks.shift() ?? null)
    .on("photo_stage_one", ({ args }: { args: { src: string; staging_dir: string; stem: string } }) => {
      const name = args.src.split("/").pop()!;
      if (name.startsWith("broken")) throw "not a picture";
      return {
        page_path: `${args.staging_dir}/${args.stem}.jpg`,
        thumb_path: `${args.staging_dir}/${args.stem}.thumb.jpg`,
        taken_at: times[name] ?? null,
        width: 1600,
        height: 2200,
      };
    })
    .on("photo_assemble", ({ args }: { args: { pages: unknown[] } }) => ({ page_count: args.pages.length, file_size: 4096 }))
    .on("photo_cleanup", () => null);
});
afterEach(closeDocumentsBench);

const page = (srcName: string, takenAt: string | null): PhotoPage => ({
  id: srcName, srcName, pagePath: "", thumbPath: "", takenAt, width: 1, height: 1, rotation: 0,
});

describe("the order of a batch", () => {
  it.each([
    [
      "every photo timed: by time, ties by name",
      [page("IMG_10.jpg", "2026:03:01 10:00:02"), page("IMG_3.jpg", "2026:03:01 10:00:01"), page("IMG_2.jpg", "2026:03:01 10:00:02")],
      ["IMG_3.jpg", "IMG_2.jpg", "IMG_10.jpg"],
    ],
    [
      "one photo without a time: by name alone, numbers by value",
      [page("IMG_10.jpg", "2026:03:01 10:00:00"), page("IMG_2.jpg", null), page("img_1.JPG", "2026:03:01 10:00:09")],
      ["img_1.JPG", "IMG_2.jpg", "IMG_10.jpg"],
    ],
    ["accents and case ignored", [page("Seite_b.jpg", null), page("seite_A.jpg", null), page("Séite_c.jpg", null)], ["seite_A.jpg", "Seite_b.jpg", "Séite_c.jpg"]],
  ])("%s", (_case, batch, names) => {
    expect(orderBatch(batch).map((p) => p.srcName)).toEqual(names);
  });

  it("turns a page by a quarter, back to 0 after four turns", () => {
    expect([1, 2, 3, 4].map((n) => Array.from({ length: n }).reduce<0 | 90 | 180 | 270>((r) => rotatedOnce(r), 0))).toEqual([90, 180, 270, 0]);
  });

  it("moves a dragged page to the other's place", () => {
    const pages = ["a", "b", "c", "d"].map((n) => page(n, null));
    expect(movePage(pages, "a", "c").map((p) => p.id)).toEqual(["b", "c", "a", "d"]);
    expect(movePage(pages, "d", "b").map((p) => p.id)).toEqual(["a", "d", "b", "c"]);
  });

  it("writes the stems with at least three digits", () => {
    expect([0, 7, 99, 1000].map(stemOf)).toEqual(["p000", "p007", "p099", "p1000"]);
  });
});

function openBuilder() {
  useTabStore.getState().openTab({ id: "upload-1", type: "upload", title: "Upload document" });
  const view = draw(<UploadTab tab={useTabStore.getState().tabs[0]} />);
  fireEvent.click(screen.getByText(UPLOAD_TEXTS.photoTitle));
  return view;
}

const stageCalls = () => bridge.callsOf("photo_stage_one").map((c) => (c.args as { args: { src: string; stem: string; staging_dir: string } }).args);

/** Picks the photos and waits until they are staged. */
async function addPhotos(paths: string[]) {
  const asked = bridge.callsOf("plugin:dialog|open").length;
  picks.push(paths);
  fireEvent.click(screen.getByRole("button", { name: /^Add (more )?photos$/ }));
  await waitFor(() => expect(bridge.callsOf("plugin:dialog|open")).toHaveLength(asked + 1));
  await waitFor(() => expect(screen.getByRole("button", { name: /^Add (more )?photos$/ }).hasAttribute("disabled")).toBe(false));
}

describe("PhotoDocumentBuilder", () => {
  it("keeps the first 100 of 120 picked photos and says where the rest go", async () => {
    openBuilder();
    await addPhotos(Array.from({ length: 120 }, (_, i) => `/photos/IMG_${i + 1}.jpg`));
    await waitFor(() => expect(screen.getByText("100 pages")).toBeTruthy());
    expect(stageCalls()).toHaveLength(100);
    expect(shown).toContainEqual(
      expect.objectContaining({ text: "Up to 100 photos per document: taking the first 100 of that selection. Put the remaining 20 in a second document.", duration: 10_000 }),
    );
    picks.push(["/photos/IMG_121.jpg"]);
    fireEvent.click(screen.getByRole("button", { name: PHOTO_TEXTS.addMore }));
    await waitFor(() => expect(shown.map((t) => t.text)).toContain(PHOTO_TEXTS.full));
    expect(bridge.callsOf("plugin:dialog|open")).toHaveLength(1);
  });

  it("counts the stems over the builder's life, one staging folder, and reports the photos that failed once", async () => {
    openBuilder();
    await addPhotos(["/photos/b.jpg", "/photos/broken-1.heic", "/photos/a.jpg"]);
    await addPhotos(["C:\\Users\\me\\c.jpg", "/photos/broken-2.jpg"]);
    const calls = stageCalls();
    expect(calls.map((c) => c.stem)).toEqual(["p000", "p001", "p002", "p003", "p004"]);
    expect(new Set(calls.map((c) => c.staging_dir)).size).toBe(1);
    expect(calls[0].staging_dir).toMatch(/^\/data\/photo-staging\/[0-9a-f-]{36}$/);
    expect(shown.filter((t) => t.kind === "error").map((t) => [t.text, t.duration])).toEqual([
      ["1 photo could not be read. broken-1.heic: not a picture", 10_000],
      ["1 photo could not be read. broken-2.jpg: not a picture", 10_000],
    ]);
    // Each batch sorted by itself, the second after the first.
    expect(screen.getAllByRole("img").map((i) => i.getAttribute("alt"))).toEqual(["a.jpg", "b.jpg", "c.jpg"]);
    expect(bridge.callsOf("plugin:dialog|open")[0].args).toEqual({
      options: { multiple: true, directory: false, filters: [{ name: "Photos", extensions: ["heic", "heif", "jpg", "jpeg", "png", "webp"] }] },
    });
  });

  it("makes the document from the pages in order with their turns, and the tab becomes it", async () => {
    openBuilder();
    await addPhotos(["/photos/IMG_1.jpg", "/photos/IMG_2.jpg", "/photos/IMG_3.jpg"]);
    const rotate = () => screen.getAllByRole("button", { name: PHOTO_TEXTS.rotate });
    fireEvent.click(rotate()[0]);
    for (let i = 0; i < 4; i++) fireEvent.click(rotate()[1]);
    fireEvent.click(screen.getAllByRole("button", { name: PHOTO_TEXTS.remove })[2]);
    expect(screen.getByPlaceholderText("Photographed document (2 pages)")).toBeTruthy();
    fireEvent.change(screen.getByPlaceholderText("Photographed document (2 pages)"), { target: { value: "  Cryostat manual  " } });
    fireEvent.click(screen.getByRole("button", { name: "Create document (2 pages)" }));
    await waitFor(() => expect(useTabStore.getState().tabs[0].type).toBe("kb-document"));

    const staging = stageCalls()[0].staging_dir;
    const assembled = (bridge.callsOf("photo_assemble")[0].args as { args: { pages: unknown[]; output_path: string } }).args;
    expect(assembled.pages).toEqual([
      { path: `${staging}/p000.jpg`, rotation: 90 },
      { path: `${staging}/p001.jpg`, rotation: 0 },
    ]);
    expect(assembled.output_path).toMatch(/^\/data\/documents\/doc_\d+_[0-9a-z]{8}_Cryostat_manual\.pdf$/);
    const row = db.prepare("SELECT id, org_id, filename, original_name, mime_type, file_path, file_size, status, uploaded_by FROM kb_documents").get() as Record<string, unknown>;
    expect(row).toEqual({
      id: expect.stringMatching(/^doc_/),
      org_id: ME,
      filename: "Cryostat_manual.pdf",
      original_name: "Cryostat manual.pdf",
      mime_type: "application/pdf",
      file_path: assembled.output_path,
      file_size: 4096,
      status: "uploaded",
      uploaded_by: ME,
    });
    expect(bridge.callsOf("photo_cleanup").map((c) => c.args)).toEqual([{ args: { staging_dir: staging } }]);
    expect(useTabStore.getState().tabs.map((t) => [t.id, t.title])).toEqual([[`doc-${row.id}`, "Cryostat manual.pdf"]]);
  });

  it("names an unnamed document by its pages", async () => {
    openBuilder();
    await addPhotos(["/photos/IMG_1.jpg"]);
    fireEvent.click(screen.getByRole("button", { name: "Create document (1 page)" }));
    await waitFor(() => expect(useTabStore.getState().tabs[0].title).toBe("Photographed document (1 page).pdf"));
    expect(db.prepare("SELECT filename FROM kb_documents").pluck().get()).toBe("Photographed_document.pdf");
  });

  it("removes the staging folder when the builder is left, and has none to remove before a photo", async () => {
    const view = openBuilder();
    fireEvent.click(screen.getByText(PHOTO_TEXTS.back, { exact: false }));
    expect(screen.getByText(UPLOAD_TEXTS.dropTitle)).toBeTruthy();
    expect(bridge.callsOf("photo_cleanup")).toEqual([]);

    fireEvent.click(screen.getByText(UPLOAD_TEXTS.photoTitle));
    await addPhotos(["/photos/IMG_1.jpg"]);
    const staging = stageCalls()[0].staging_dir;
    view.unmount();
    await waitFor(() => expect(bridge.callsOf("photo_cleanup").map((c) => c.args)).toEqual([{ args: { staging_dir: staging } }]));
  });
});
