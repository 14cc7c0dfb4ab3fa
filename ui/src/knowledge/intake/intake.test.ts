import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { FakeBridge } from "../../foundation/native/fakeBridge";
import { uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import { resetDataDirCache } from "../../foundation/shell/start/dataDir";
import { addMe, ME, signIn, signOut } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { sqlExecute, type SqlStatement } from "../../test/nativeDb/sqliteBridge";
import { resetWorkspaceClient, WORKSPACE_ROOT } from "../../test/workspace";
import { intakeDocument, intakeWorkspaceFile, mimeOf, safeDocumentName, sha256Hex } from "./index";

let db: Database;
let bridge: FakeBridge;
/** What the content-hash search answers, by hash. */
let known: Record<string, unknown>;
/** What `file_hash` answers, by path. */
let hashes: Record<string, string>;
let written: string[];
let deleted: string[];

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  resetDataDirCache();
  resetWorkspaceClient();
  vi.spyOn(console, "warn").mockImplementation(() => {});
  known = {};
  hashes = {};
  written = [];
  deleted = [];
  bridge
    .on("data_dir", () => "/data")
    .on("plugin:path|join", ({ paths }: { paths: string[] }) => paths.join("/"))
    .on("plugin:fs|mkdir", () => null)
    .on("plugin:fs|write_file", (_a, call) => {
      written.push(decodeURIComponent(String((call.options?.headers as Record<string, string>)["Zelt-Path"])));
      return null;
    })
    .on("sync_find_document_by_hash", ({ args }: { args: { hash: string } }) => known[args.hash] ?? { local: null, remote: [] })
    .on("file_hash", ({ args }: { args: { path: string } }) => {
      if (!(args.path in hashes)) throw "No such file";
      return { sha256: hashes[args.path], size: 3 };
    })
    .on("file_delete", ({ args }: { args: { path: string } }) => {
      deleted.push(args.path);
      return null;
    })
    .on("ws_mkdir", () => null)
    .on("ws_list", () => ({ root: WORKSPACE_ROOT, entries: [] }))
    .on("ws_read_binary", () => ({ data: [1, 2, 3], mime_type: "application/pdf", size: 3 }));
});
afterEach(() => {
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

const documents = () => db.prepare("SELECT id, filename, original_name, mime_type, file_path, file_size, file_hash, status, uploaded_by, added_by, equipment_key FROM kb_documents").all() as Record<string, unknown>[];
const copyOf = (name: string) => expect.stringMatching(new RegExp(`^/data/documents/doc_\\d+_[0-9a-z]{8}_${name.replace(/\./g, "\\.")}$`));

/** Writes by the shell's file service, so the copy is visible to the checks. */
const request = (extra: Partial<Parameters<typeof intakeDocument>[0]> = {}) => ({
  orgId: ME,
  userId: ME,
  name: "Service Manual (rev 2).pdf",
  size: 3,
  write: async (path: string) => {
    written.push(path);
  },
  ...extra,
});

describe("names and hashes", () => {
  it.each([
    ["Service Manual (rev 2).pdf", "Service_Manual_rev_2_.pdf"],
    ["Ätzer—Handbuch.docx", "_tzer_Handbuch.docx"],
    ["???", "_"],
    ["", "document"],
    [`${"a".repeat(130)}.pdf`, "a".repeat(120)],
  ])("the safe name of %j is %j", (name, safe) => {
    expect(safeDocumentName(name)).toBe(safe);
  });

  it.each([
    ["a.PDF", "application/pdf"],
    ["deck.pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"],
    ["old.xls", "application/vnd.ms-excel"],
    ["notes.md", "application/octet-stream"],
    ["noextension", "application/octet-stream"],
  ])("the media type of %s is %s", (name, type) => {
    expect(mimeOf(name)).toBe(type);
  });

  it("hashes bytes and texts as lowercase hex SHA-256", async () => {
    expect(await sha256Hex("abc")).toBe("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    expect(await sha256Hex(new Uint8Array([0x61, 0x62, 0x63]))).toBe(await sha256Hex("abc"));
  });
});

describe("intakeDocument", () => {
  it("writes nothing for content already a document here", async () => {
    known.h1 = { local: { document_id: "doc-old", original_name: "manual.pdf" }, remote: [] };
    expect(await intakeDocument(request({ hash: "h1" }))).toEqual({ kind: "known", documentId: "doc-old", name: "manual.pdf" });
    expect(written).toEqual([]);
    expect(documents()).toEqual([]);
  });

  it("answers the other computer for content read there", async () => {
    known.h1 = { local: null, remote: [{ original_name: "manual.pdf", machine_name: "Lab laptop" }] };
    expect(await intakeDocument(request({ hash: "h1" }))).toEqual({ kind: "elsewhere", name: "manual.pdf", machine: "Lab laptop" });
    known.h2 = { local: null, remote: [{ original_name: "other.pdf", machine_name: null }] };
    expect(await intakeDocument(request({ hash: "h2" }))).toEqual({ kind: "elsewhere", name: "other.pdf", machine: null });
    expect(written).toEqual([]);
  });

  it("stores a new copy under its safe name and writes its row", async () => {
    const outcome = await intakeDocument(request({ hash: "h-new", equipmentKey: "acme-bw300" }));
    expect(outcome).toEqual({ kind: "added", documentId: expect.stringMatching(/^doc_/), filePath: copyOf("Service_Manual_rev_2_.pdf"), name: "Service Manual (rev 2).pdf" });
    expect(written).toEqual([outcome.kind === "added" && outcome.filePath]);
    expect(documents()).toEqual([
      {
        id: outcome.kind === "added" && outcome.documentId, filename: "Service_Manual_rev_2_.pdf", original_name: "Service Manual (rev 2).pdf",
        mime_type: "application/pdf", file_path: written[0], file_size: 3, file_hash: "h-new", status: "uploaded", uploaded_by: ME, added_by: ME,
        equipment_key: "acme-bw300",
      },
    ]);
  });

  it.each([
    ["known here", { local: { document_id: "doc-old", original_name: "m.pdf" }, remote: [] }, "known"],
    ["read elsewhere", { local: null, remote: [{ original_name: "m.pdf", machine_name: "B" }] }, "elsewhere"],
  ])("a copy whose hash turns out %s is removed", async (_story, match, kind) => {
    known["h-dup"] = match;
    let copy = "";
    const outcome = await intakeDocument(request({ write: async (path) => void (hashes[(copy = path)] = "h-dup") }));
    expect(outcome.kind).toBe(kind);
    expect(deleted).toEqual([copy]);
    expect(documents()).toEqual([]);
  });

  it("removes what a failed write left and passes the failure on", async () => {
    bridge.on("file_delete", () => {
      throw "Not allowed";
    });
    await expect(intakeDocument(request({ write: () => Promise.reject(new Error("Disk full")) }))).rejects.toThrow("Disk full");
    expect(bridge.callsOf("file_delete")).toHaveLength(1);
    expect(console.warn).toHaveBeenCalledWith("[intake] a copy could not be removed", "Not allowed");
    expect(documents()).toEqual([]);
  });

  it("removes the copy when its row cannot be written", async () => {
    bridge.on("db_execute", ({ args }: { args: SqlStatement }) => {
      if (args.sql.startsWith('insert into "kb_documents"')) throw "Database error: disk I/O error";
      return sqlExecute(db, args);
    });
    await expect(intakeDocument(request({ hash: "h-new" }))).rejects.toBe("Database error: disk I/O error");
    expect(deleted).toEqual(written);
    expect(deleted).toHaveLength(1);
  });
});

describe("intakeWorkspaceFile", () => {
  it("hashes the file where it lies and copies its bytes under its own name", async () => {
    hashes[`${WORKSPACE_ROOT}/${ME}/manuals/Pump Manual.pdf`] = "h-ws";
    const outcome = await intakeWorkspaceFile({ orgId: ME, userId: ME, path: "manuals/Pump Manual.pdf", size: 3 });
    expect(outcome).toMatchObject({ kind: "added", name: "Pump Manual.pdf", filePath: copyOf("Pump_Manual.pdf") });
    expect(bridge.callsOf("ws_read_binary")[0]!.args).toEqual({ args: { path: `${ME}/manuals/Pump Manual.pdf` } });
    expect([...(bridge.callsOf("plugin:fs|write_file")[0]!.raw as Uint8Array)]).toEqual([1, 2, 3]);
    expect(documents()[0]).toMatchObject({ file_hash: "h-ws", original_name: "Pump Manual.pdf" });
  });

  it("refuses a path out of the space before any command", async () => {
    await expect(intakeWorkspaceFile({ orgId: ME, userId: ME, path: "../x.pdf", size: 1 })).rejects.toBe(
      "The path ../x.pdf leads out of the space's workspace folder.",
    );
    expect(bridge.calls).toEqual([]);
  });
});
