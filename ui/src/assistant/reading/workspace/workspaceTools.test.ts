import { afterEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { insertDocument, ME, signOut } from "../../../test/fixtures";
import { WORKSPACE_ROOT } from "../../../test/workspace";
import { readingBench, type FakeFile, type ReadingBench } from "../testing/readingBench";

afterEach(() => {
  uninstallFakeBridge();
  signOut();
});

const data = async (bench: ReadingBench, name: string, args: Record<string, unknown>) => {
  const answer = await bench.call(name, args);
  if (!answer.success) throw new Error(answer.error);
  return answer.data as Record<string, unknown>;
};

const entry = (path: string, size: number, is_dir = false) => ({
  name: path.split("/").pop(),
  path: `${ME}/${path}`,
  is_dir,
  size,
  modified_at: "2025-03-04T10:00:00Z",
});

describe("list_workspace_files", () => {
  it("lists a folder, folders marked, files with their size", async () => {
    const bench = readingBench();
    bench.bridge.on("ws_list", ({ args }: { args: { path: string } }) => ({
      root: WORKSPACE_ROOT,
      entries: args.path === `${ME}/notes` ? [entry("notes/old", 4096, true), entry("notes/a.md", 120)] : [],
    }));
    expect(await data(bench, "list_workspace_files", { path: "notes" })).toEqual({
      count: 2,
      files: ["[dir] notes/old", "notes/a.md (120 bytes)"],
    });
    expect(await bench.call("list_workspace_files", { path: "../other" })).toMatchObject({
      success: false,
      error: "The path ../other leads out of the space's workspace folder.",
    });
  });
});

describe("search_workspace", () => {
  const hits = (n: number) => [
    { path: `other-space/notes/a.md`, line_number: 1, line: "drift elsewhere" },
    ...Array.from({ length: n }, (_, i) => ({ path: `${ME}/notes/drift.md`, line_number: i + 1, line: `stage drift ${i + 1}` })),
  ];

  it("answers the file-name block and the content block, capped at the limit", async () => {
    const bench = readingBench({ "notes/drift.md": "x", "plots/drift-x.png": "x", "notes/other.md": "x" });
    bench.bridge.on("ws_grep", () => hits(10));
    const answer = await data(bench, "search_workspace", { query: "drift", limit: 3 });
    expect(answer.results).toBe(
      "Filename matches (2):\nnotes/drift.md\nplots/drift-x.png\n\n" +
        "Content matches (3, capped):\nnotes/drift.md:1: stage drift 1\nnotes/drift.md:2: stage drift 2\nnotes/drift.md:3: stage drift 3",
    );
    expect(answer).toMatchObject({ count: 5, filename_matches: 2, content_matches: 3 });
    // Other spaces' lines are dropped before the cut, so more are asked for.
    expect(bench.bridge.callsOf("ws_grep")[0].args).toEqual({ args: { query: "drift", limit: 120 } });
  });

  it("is not capped below the limit, and says when nothing matched", async () => {
    const bench = readingBench({ "notes/a.md": "x" });
    bench.bridge.on("ws_grep", () => hits(2));
    expect((await data(bench, "search_workspace", { query: "drift" })).results).toBe(
      "Content matches (2):\nnotes/drift.md:1: stage drift 1\nnotes/drift.md:2: stage drift 2",
    );
    bench.bridge.on("ws_grep", () => []);
    expect(await data(bench, "search_workspace", { query: "nothing here" })).toEqual({
      count: 0,
      filename_matches: 0,
      content_matches: 0,
      results: "No matches.",
    });
  });
});

describe("workspace_map", () => {
  const pdf = (size: number, modified_at?: string): FakeFile => ({ unit_kind: "page", units: [], size, modified_at });
  const FILES: Record<string, FakeFile> = {
    "manuals/stage.pdf": pdf(3_565_158),
    "manuals/laser.pdf": pdf(2048, ""),
    "manuals/vacuum.docx": pdf(12 * 1024 + 100),
    "notes/calibration.md": "---\ntitle: x\n---\nIntro text\n\n## Calibration steps\nmore",
    "notes/plain.txt": "\n\n--- rule\nFirst real line",
    "notes/page.html": "<html><head><title> Stage  drift </title></head><body><h1>Other</h1></body></html>",
    "notes/untitled.html": "<body><h1>Drift <b>budget</b></h1></body>",
    "notes/huge.md": `# Huge\n${"x".repeat(400_000)}`,
    "data/readings.csv": "t,x\n1,2",
  };
  const HASHES: Record<string, string> = {
    "manuals/stage.pdf": "a".repeat(64),
    "manuals/laser.pdf": "b".repeat(64),
    "manuals/vacuum.docx": "c".repeat(64),
  };

  function mapBench(files: Record<string, FakeFile> = FILES): ReadingBench {
    const bench = readingBench(files, { sql: true });
    insertDocument(bench.db!, { id: "doc-stage", original_name: "Stage manual.pdf", file_hash: "a".repeat(64) });
    bench.bridge
      .on("file_hash", ({ args }: { args: { path: string } }) => {
        const path = args.path.slice(`${WORKSPACE_ROOT}/${ME}/`.length);
        return { sha256: HASHES[path], size: 1 };
      })
      .on("sync_find_document_by_hash", ({ args }: { args: { hash: string } }) => ({
        local: null,
        remote: args.hash === "b".repeat(64) ? [{ document_id: "d9", original_name: "Laser manual.pdf", machine_id: "m2", machine_name: "Lab laptop" }] : [],
      }));
    return bench;
  }

  it("maps every file with its size, last edit, summary and knowledge-base tag", async () => {
    const answer = await data(mapBench(), "workspace_map", {});
    expect(answer.map).toBe(
      [
        "data/readings.csv (7 B, edited 2025-03-04)",
        'manuals/laser.pdf (2 KB, edited unknown date) [read on Lab laptop as "Laser manual.pdf": pull to bring it here, do not read it again]',
        'manuals/stage.pdf (3.4 MB, edited 2025-03-04) [in the knowledge base as "Stage manual.pdf"]',
        "manuals/vacuum.docx (12 KB, edited 2025-03-04) [not in the knowledge base]",
        "notes/calibration.md (54 B, edited 2025-03-04): Calibration steps",
        "notes/huge.md (391 KB, edited 2025-03-04)",
        "notes/page.html (82 B, edited 2025-03-04): Stage drift",
        "notes/plain.txt (26 B, edited 2025-03-04): First real line",
        "notes/untitled.html (41 B, edited 2025-03-04): Drift budget",
      ].join("\n"),
    );
    expect(answer).toMatchObject({ files: 9, shown: 9, not_in_knowledge_base: 2 });
    expect(answer).not.toHaveProperty("note");
  });

  it("keeps to a folder, says when it holds nothing, and notes a cut list", async () => {
    const bench = mapBench();
    expect(await data(bench, "workspace_map", { folder: "notes/" })).toMatchObject({ files: 5, shown: 5 });
    expect(await data(bench, "workspace_map", { folder: "nothing" })).toEqual({ files: 0, map: 'No files under "nothing".' });
    expect(await data(bench, "workspace_map", { limit: 2 })).toMatchObject({
      files: 9,
      shown: 2,
      note: "First 2 of 9 files; pass folder to narrow, or a higher limit (500 at most).",
    });
    expect(await data(mapBench({}), "workspace_map", {})).toEqual({ files: 0, map: "The workspace is empty." });
  });

  it("at the highest limit, suggests only a folder", async () => {
    const many = Object.fromEntries(Array.from({ length: 501 }, (_, i) => [`bulk/f${String(i).padStart(3, "0")}.csv`, "1"]));
    const answer = await data(mapBench(many), "workspace_map", { limit: 900 });
    expect(answer).toMatchObject({ shown: 500, note: "First 500 of 501 files; pass folder to narrow." });
  });

  it("hashes a file again only when its size or modification time changed", async () => {
    const bench = mapBench();
    await data(bench, "workspace_map", {});
    await data(bench, "workspace_map", {});
    expect(bench.bridge.callsOf("file_hash")).toHaveLength(3);
    bench.files.set("manuals/stage.pdf", pdf(3_565_158, "2025-04-01T08:00:00Z"));
    await data(bench, "workspace_map", {});
    expect(bench.bridge.callsOf("file_hash")).toHaveLength(4);
  });
});
