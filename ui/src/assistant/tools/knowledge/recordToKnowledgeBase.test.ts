import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../../foundation/native/fakeBridge";
import { uninstallFakeBridge } from "../../../foundation/native/fakeBridge";
import { resetDataDirCache } from "../../../foundation/shell/start/dataDir";
import { extractionManager, resetExtractionManagerForTests } from "../../../knowledge/reading/pipeline/extractionManager";
import { addIndexRow } from "../../../knowledge/index/testing/indexTestMachine";
import { deepRead, openReadingBench, withClock, type ReadingBench } from "../../../knowledge/reading/pipeline/testing/readingTestDocument";
import { registerTeaching } from "../../../knowledge/teaching";
import { emitsFor, endScriptedReadingModel, payloadsOf } from "../../../knowledge/testing/scriptedReadings";
import type { FakeOwnModel } from "../../../model/testing/fakeOwnModel";
import { insertRow, ME, signOut } from "../../../test/fixtures";
import { resetWorkspaceClient, WORKSPACE_ROOT } from "../../../test/workspace";
import { executeConfirmedToolCall, executeToolCall } from "../calls/executeToolCall";
import { clearToolRegistry } from "../registry";
import type { ToolArguments, ToolContext } from "../types";
import { registerTeachingToolHandlers } from "./registerTeachingToolHandlers";

let db: Database;
let bridge: FakeBridge;
let bench: ReadingBench;
let model: FakeOwnModel;
let texts: Map<string, string>;

const TOOL = "record_to_knowledge_base";
const CONTEXT: ToolContext = { userId: ME, orgId: ME, equipmentKey: "acme-bw300" };
const run = (args: ToolArguments) => executeConfirmedToolCall({ name: TOOL, arguments: args }, CONTEXT);
const ask = (args: ToolArguments) => executeToolCall({ name: TOOL, arguments: args }, CONTEXT);
const NOTE = "The purge valve sticks below 5 °C; warm the enclosure before a vent.";

/** The workspace: a manual, a note and a folder; search answers names containing the text, as the native walk does. */
const FILES = [
  { path: "manuals/Pump Manual.pdf", is_dir: false, size: 1200 },
  { path: "notes/purge.md", is_dir: false, size: 70 },
  { path: "manuals", is_dir: true, size: 0 },
];

beforeEach(() => {
  ({ db, bridge, bench, model } = openReadingBench());
  resetExtractionManagerForTests();
  resetDataDirCache();
  resetWorkspaceClient();
  registerTeachingToolHandlers();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "info").mockImplementation(() => {});
  texts = new Map();
  insertRow(db, "equipment_registry", { id: "r1", org_id: ME, equipment_key: "acme-bw300", display_name: "Line 3 etcher" });
  bridge
    .on("ws_mkdir", () => null)
    .on("ws_list", () => ({ root: WORKSPACE_ROOT, entries: [] }))
    .on("ws_search", ({ args }: { args: { query: string } }) =>
      FILES.filter((f) => f.path.split("/").pop()!.toLowerCase().includes(args.query.toLowerCase())).map((f) => ({ ...f, name: f.path.split("/").pop(), path: `${ME}/${f.path}`, modified_at: "" })),
    )
    .on("ws_read", ({ args }: { args: { path: string } }) => {
      if (args.path !== `${ME}/notes/purge.md`) throw "File not found";
      return { content: `\n${NOTE}\n`, size: 70, modified_at: "" };
    })
    .on("ws_read_binary", () => ({ data: [37, 80, 68, 70], mime_type: "application/pdf", size: 4 }))
    .on("sync_find_document_by_hash", () => ({ local: null, remote: [] }))
    .on("plugin:fs|write_text_file", (_a, call) => {
      texts.set(decodeURIComponent(String((call.options?.headers as Record<string, string>)["Zelt-Path"])), new TextDecoder().decode(call.raw as Uint8Array));
      return null;
    });
});
afterEach(async () => {
  // The readings started in the background end before the next test.
  await withClock(
    new Promise<void>((resolve) => {
      const check = () => ![...db.prepare("SELECT id FROM kb_documents").pluck().all()].some((id) => extractionManager.isRunning(String(id))) && resolve();
      extractionManager.subscribe(check);
      check();
    }),
  );
  clearToolRegistry();
  vi.useRealTimers();
  endScriptedReadingModel();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const documents = () => db.prepare("SELECT id, filename, original_name, mime_type, file_path, file_size, file_hash, status, doc_kind, equipment_key FROM kb_documents ORDER BY rowid").all() as Record<string, any>[];
const events = () => db.prepare("SELECT kind, document_id, json_extract(payload, '$.note') AS note FROM teaching_events ORDER BY context_version").all();

describe("record_to_knowledge_base", () => {
  it("records authored text once: the same text again is already recorded", async () => {
    const first = await run({ title: "Purge valve in the cold", content: NOTE });
    expect(first).toEqual({
      toolName: TOOL,
      success: true,
      data: { document_id: expect.stringMatching(/^note_\d+_[0-9a-z]{8}$/), status: "recording", title: "Purge valve in the cold", machine: "Line 3 etcher", source: "authored from conversation" },
    });
    const id = (first.data as { document_id: string }).document_id;
    expect(documents()).toEqual([
      {
        id, filename: "purge-valve-in-the-cold.md", original_name: "Purge valve in the cold", mime_type: "text/markdown",
        file_path: `/data/documents/${id}_purge-valve-in-the-cold.md`, file_size: NOTE.length, file_hash: expect.stringMatching(/^[0-9a-f]{64}$/),
        status: "uploaded", doc_kind: "note", equipment_key: "acme-bw300",
      },
    ]);
    expect(texts.get(`/data/documents/${id}_purge-valve-in-the-cold.md`)).toBe(NOTE);
    expect(events()).toEqual([{ kind: "fact", document_id: id, note: "Recorded note: Purge valve in the cold" }]);
    expect(extractionManager.get(id)).toBeDefined();

    expect(await run({ title: "Again", content: `  ${NOTE}  ` })).toEqual({
      toolName: TOOL,
      success: true,
      data: { document_id: id, status: "already_recorded", title: "Again", machine: "Line 3 etcher" },
    });
    expect(documents()).toHaveLength(1);
  });

  it("reads a recorded note at once and merges its line into the machine's index", async () => {
    registerTeaching();
    addIndexRow(db, "acme-bw300", "root", { content_md: "## Identity\nLine 3 etcher" });
    bridge.on("doc_read_units", ({ args }: { args: { path: string } }) => ({
      doc_format: "md", unit_kind: "page", total_units: 1, units: [{ n: 1, label: "Page 1", text: texts.get(args.path) ?? "" }],
    }));
    model.answer(deepRead([{ title: "Purge valve", node_type: "component" }]), emitsFor("index_merge", { index_md: "## Identity\nLine 3 etcher\n- purge valve" }));
    const id = ((await run({ title: "Purge valve in the cold", content: NOTE })).data as { document_id: string }).document_id;
    await withClock(
      new Promise<void>((resolve) => {
        const check = () => extractionManager.get(id)?.status === "done" && resolve();
        extractionManager.subscribe(check);
        check();
      }),
    );
    expect(payloadsOf(model, "index_merge")[0].additions_md).toContain(`- Purge valve in the cold: ${NOTE}`);
    expect(documents()[0]).toMatchObject({ status: "active", doc_kind: "note" });
    expect(db.prepare("SELECT title FROM kb_nodes WHERE document_id = ?").pluck().all(id)).toEqual(["Purge valve"]);
  });

  it("records a workspace note from its text", async () => {
    const answer = await run({ title: "Purge", source_path: "notes/purge.md" });
    expect(answer).toMatchObject({ success: true, data: { status: "recording", source: "notes/purge.md" } });
    expect([...texts.values()]).toEqual([NOTE]);
  });

  it("keeps copies of a workspace note's pictures, read from the note's folder, and stores the note pointing at them", async () => {
    const picture = `${NOTE}\n\n![Valve](img/valve.png) ![Web](https://example.com/v.png)`;
    bridge
      .on("ws_read", () => ({ content: picture, size: picture.length, modified_at: "" }))
      .on("ws_read_binary", ({ args }: { args: { path: string } }) => {
        if (args.path !== `${ME}/notes/img/valve.png`) throw "File not found";
        return { data: [137, 80, 78, 71], mime_type: "image/png", size: 4 };
      })
      .on("plugin:fs|write_file", () => null);
    const id = ((await run({ title: "Purge", source_path: "notes/purge.md" })).data as { document_id: string }).document_id;
    const copy = `/data/figures/${id}/note_img_1.png`;
    const stored = `${NOTE}\n\n![Valve](zelt-img:${copy}) ![Web](https://example.com/v.png)`;
    expect([...texts.values()]).toEqual([stored]);
    expect(bridge.callsOf("plugin:fs|write_file").map((c) => decodeURIComponent((c.options?.headers as Record<string, string>)["Zelt-Path"]))).toEqual([copy]);
    expect(documents()[0]).toMatchObject({ file_size: stored.length });
  });

  it("takes a workspace document in and starts its reading", async () => {
    const answer = await run({ title: "Pump manual", source_path: "manuals/Pump Manual.pdf" });
    expect(answer).toEqual({
      toolName: TOOL,
      success: true,
      data: { document_id: expect.stringMatching(/^doc_/), status: "recording", title: "Pump manual", machine: "Line 3 etcher", source: "manuals/Pump Manual.pdf" },
    });
    const id = (answer.data as { document_id: string }).document_id;
    expect(documents()[0]).toMatchObject({ id, original_name: "Pump Manual.pdf", mime_type: "application/pdf", file_size: 1200, equipment_key: "acme-bw300", file_hash: `hash-of-${WORKSPACE_ROOT}/${ME}/manuals/Pump Manual.pdf` });
    expect(bench.written.get(documents()[0]!.file_path)).toEqual(new Uint8Array([37, 80, 68, 70]));
    expect(events()).toEqual([{ kind: "fact", document_id: id, note: "Recorded document: Pump manual" }]);
    expect(extractionManager.get(id)).toMatchObject({ fileName: "Pump Manual.pdf" });
  });

  it.each([
    [{ local: { document_id: "doc-old", original_name: "Pump Manual.pdf" }, remote: [] }, { document_id: "doc-old", status: "already_recorded", title: "Pump manual", machine: "Line 3 etcher" }],
    [
      { local: null, remote: [{ original_name: "Pump Manual.pdf", machine_name: "Lab laptop" }] },
      { status: "read_on_another_machine", title: "Pump manual", note: "Already read on Lab laptop; a sync pull brings that knowledge here." },
    ],
  ])("answers a document known already: %j", async (match, data) => {
    bridge.on("sync_find_document_by_hash", () => match);
    expect(await run({ title: "Pump manual", source_path: "manuals/Pump Manual.pdf" })).toEqual({ toolName: TOOL, success: true, data });
    expect(documents()).toEqual([]);
  });

  it.each([
    [{ title: "x", content: NOTE, source_path: "notes/purge.md" }, "Provide exactly one of content (authored markdown) or source_path (an existing workspace note or document)."],
    [{ title: "x", source_path: "manuals/Other.pdf" }, 'No workspace file at "manuals/Other.pdf". Use the path exactly as workspace_map or list_workspace_files shows it.'],
    [{ title: "x", source_path: "../secrets/Pump Manual.pdf" }, 'No workspace file at "../secrets/Pump Manual.pdf". Use the path exactly as workspace_map or list_workspace_files shows it.'],
    [{ title: "x", source_path: "manuals" }, 'No workspace file at "manuals". Use the path exactly as workspace_map or list_workspace_files shows it.'],
    [{ title: "x", content: NOTE, equipment_key: "pump" }, 'No machine matches "pump". Registered machines: acme-bw300 (Line 3 etcher). Retry with one of these equipment_key values.'],
  ])("refuses %j before the card", async (args, refusal) => {
    expect(await ask(args)).toEqual({ toolName: TOOL, success: false, error: refusal });
  });

  it.each([
    [{ title: "x", content: "too short" }, "The note is too short to record; write the actual content."],
    [{ title: "x", source_path: "manuals/Gone.pdf" }, 'No workspace file at "manuals/Gone.pdf".'],
    [{ title: "x", source_path: "notes/gone.md" }, 'Could not read the note at "notes/gone.md": File not found'],
  ])("refuses %j when it runs", async (args, refusal) => {
    expect(await run(args)).toEqual({ toolName: TOOL, success: false, error: refusal });
    expect(documents()).toEqual([]);
  });
});
