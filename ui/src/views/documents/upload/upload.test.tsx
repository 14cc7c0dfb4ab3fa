// The upload tab: one file at a time, the accepted types, the content known
// here or on another computer of the space, the tab becoming the document,
// and an outcome that arrives after a change of space.
import { act, fireEvent, getDefaultNormalizer, screen, waitFor } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../../foundation/native/fakeBridge";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { useTabStore, type Tab } from "../../../foundation/stores/tabStore";
import { TEAM } from "../../../test/fixtures";
import { shown, toastTexts } from "../../spaces/testing/recordedToasts";
import { UPLOAD_TEXTS } from "../shared/texts";
import { closeDocumentsBench, draw, ME, openDocumentsBench } from "../testing/documentsBench";
import { droppedMime, isAcceptedName } from "./acceptedFiles";
import { UploadTab } from "./UploadTab";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

let db: Database;
let bridge: FakeBridge;
let written: string[];

beforeEach(() => {
  ({ db, bridge, written } = openDocumentsBench());
});
afterEach(closeDocumentsBench);

function openUpload(): Tab {
  useTabStore.getState().openTab({ id: "upload-1", type: "upload", title: "Upload document" });
  const tab = useTabStore.getState().tabs[0];
  draw(<UploadTab tab={tab} />);
  return tab;
}

const file = (name: string, text = "pump manual", type = "") => new File([text], name, { type });
const drop = (...files: File[]) => fireEvent.drop(screen.getByRole("button", { name: UPLOAD_TEXTS.dropTitle }), { dataTransfer: { files } });
const rows = () => db.prepare("SELECT original_name, mime_type, file_hash, status FROM kb_documents").all();

describe("the accepted files", () => {
  it.each([
    ["manual.PDF", true, "application/pdf"],
    ["photo.JPG", true, "image/jpeg"],
    ["scan.webp", true, "image/webp"],
    ["notes.md", true, "text/plain"],
    ["run.log", true, "text/plain"],
    ["sheet.xlsm", true, "application/octet-stream"],
    ["archive.zip", false, "application/octet-stream"],
    ["README", false, "application/octet-stream"],
  ])("%s", (name, accepted, mime) => {
    expect(isAcceptedName(name)).toBe(accepted);
    expect(droppedMime({ name, type: "" })).toBe(mime);
  });

  it("keeps the type the system reports", () => {
    expect(droppedMime({ name: "notes.md", type: "text/markdown" })).toBe("text/markdown");
  });
});

describe("UploadDropzone", () => {
  it("shows the hint, the two tiles and the 15 accepted extensions", () => {
    openUpload();
    expect(screen.getByText(UPLOAD_TEXTS.hintTitle)).toBeTruthy();
    const asTyped = { normalizer: getDefaultNormalizer({ collapseWhitespace: false }) };
    expect(screen.getByText(".pdf  .docx  .pptx  .csv  .txt  .xlsx  .xls  .xlsm  .md  .log  .json  .png  .jpg  .jpeg  .webp", asTyped)).toBeTruthy();
    expect(screen.getByText(UPLOAD_TEXTS.photoTitle)).toBeTruthy();
  });

  it("refuses two files dropped at once and saves nothing", async () => {
    openUpload();
    drop(file("a.pdf"), file("b.pdf"));
    await waitFor(() => expect(toastTexts("error")).toEqual(["One document at a time; drop the next one after this starts reading."]));
    expect(written).toEqual([]);
    expect(rows()).toEqual([]);
  });

  it("refuses a type outside the accepted ones", async () => {
    openUpload();
    drop(file("bundle.zip"));
    await waitFor(() =>
      expect(toastTexts("error")).toEqual(["Unsupported file type. Accepted: .pdf .docx .pptx .csv .txt .xlsx .xls .xlsm .md .log .json .png .jpg .jpeg .webp"]),
    );
    expect(written).toEqual([]);
  });

  it("writes no copy of content already known here", async () => {
    bridge.on("sync_find_document_by_hash", () => ({ local: { document_id: "d1", original_name: "Pump manual.pdf" }, remote: [] }));
    openUpload();
    drop(file("pump (copy).pdf"));

    await waitFor(() => expect(toastTexts("error")).toEqual(['Already in your knowledge base as "Pump manual.pdf".']));
    expect(written).toEqual([]);
    expect(useTabStore.getState().tabs[0].type).toBe("upload");
  });

  it("offers a pull for 12 s when the content was read on another computer of the space, and the pull runs the space's cycle", async () => {
    const runCycle = vi.fn(async () => null);
    useSyncStore.setState({ runCycle });
    bridge.on("sync_find_document_by_hash", ({ args }: { args: { hash: string; org_id: string } }) => {
      expect(args).toEqual({ hash: expect.stringMatching(/^[0-9a-f]{64}$/), org_id: ME });
      return { local: null, remote: [{ original_name: "Pump manual.pdf", machine_name: "Lab PC" }] };
    });
    openUpload();
    drop(file("pump.pdf"));
    await waitFor(() => expect(shown).toHaveLength(1));
    expect(shown[0]).toMatchObject({
      kind: "message",
      text: 'Already extracted on Lab PC as "Pump manual.pdf"',
      description: "Pull to bring that knowledge here instead of reading the file again.",
      duration: 12_000,
      action: { label: "Pull now" },
    });
    shown[0].action!.onClick();
    expect(runCycle).toHaveBeenCalledWith(ME, "pull");
    expect(written).toEqual([]);
  });

  it('names "another machine" when the match names none', async () => {
    bridge.on("sync_find_document_by_hash", () => ({ local: null, remote: [{ original_name: "Pump manual.pdf", machine_name: null }] }));
    openUpload();
    drop(file("pump.pdf"));
    await waitFor(() => expect(toastTexts()).toEqual(['Already extracted on another machine as "Pump manual.pdf"']));
  });

  it("stores a new file and turns the tab into the document's tab in the same place", async () => {
    useTabStore.getState().openTab({ id: "doc-other", type: "kb-document", entityId: "other", title: "Other.pdf" });
    openUploadAfterOthers();
    drop(file("Pump manual.pdf", "%PDF-1.4 pump"));
    await waitFor(() => expect(useTabStore.getState().tabs[1].type).toBe("kb-document"));
    const [id] = db.prepare("SELECT id FROM kb_documents").pluck().all() as string[];
    expect(useTabStore.getState().tabs.map((t) => [t.id, t.type, t.title])).toEqual([
      ["doc-other", "kb-document", "Other.pdf"],
      [`doc-${id}`, "kb-document", "Pump manual.pdf"],
    ]);
    expect(useTabStore.getState().activeTabId).toBe(`doc-${id}`);
    expect(written).toEqual([`/data/documents/${id}_Pump_manual.pdf`]);
    expect(rows()).toEqual([{ original_name: "Pump manual.pdf", mime_type: "application/pdf", file_hash: expect.stringMatching(/^[0-9a-f]{64}$/), status: "uploaded" }]);
  });

  it("drops the outcome when the user switched spaces while the file was saving", async () => {
    bridge.on("sync_find_document_by_hash", () => {
      useSpaceStore.getState().setCurrentSpace(TEAM, "team");
      return { local: null, remote: [] };
    });
    openUpload();
    drop(file("Pump manual.pdf"));
    await waitFor(() => expect(rows()).toHaveLength(1));
    await act(async () => {});
    expect(useTabStore.getState().tabs[0].type).toBe("upload");
    expect(shown).toEqual([]);
  });

  it("ignores a drop while a file is saving", async () => {
    let release: (() => void) | undefined;
    bridge.on("sync_find_document_by_hash", () => new Promise((resolve) => (release = () => resolve({ local: null, remote: [] }))));
    openUpload();
    drop(file("first.pdf"));
    await waitFor(() => expect(screen.getByText(UPLOAD_TEXTS.saving)).toBeTruthy());
    await waitFor(() => expect(release).toBeTypeOf("function"));
    drop(file("second.pdf"));
    release!();
    await waitFor(() => expect(useTabStore.getState().tabs[0].type).toBe("kb-document"));
    expect(rows()).toEqual([expect.objectContaining({ original_name: "first.pdf" })]);
  });
});

function openUploadAfterOthers(): void {
  useTabStore.getState().openTab({ id: "upload-2", type: "upload", title: "Upload document" });
  const tab = useTabStore.getState().tabs.find((t) => t.id === "upload-2")!;
  draw(<UploadTab tab={tab} />);
}
