// What the reading tools' tests share: the tools installed in the registry
// and called as the model calls them, and a workspace on the fake bridge
// that answers the workspace, document and hash commands from a table of
// files, the way the native side does.
import { clearWorkspaceTexts } from "../../../foundation/data";
import type { Database } from "better-sqlite3";

import { installFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { addMe, ME, signIn } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { resetWorkspaceClient, WORKSPACE_ROOT } from "../../../test/workspace";
import { executeToolCall } from "../../tools/calls/executeToolCall";
import { clearToolRegistry } from "../../tools/registry";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { installReadingTools } from "../registerReadingTools";
import { forgetFileHashes } from "../workspace/fileHashes";
import { forgetReadViews } from "../workspace/readViews";

export const SESSION = "chat-1";
export const CONTEXT: ToolContext = { userId: ME, orgId: ME, sessionId: SESSION };

/** A file of the fake workspace: text, bytes (not UTF-8 for ws_read), or the units of a document. */
export type FakeFile =
  | string
  | { bytes: Uint8Array; modified_at?: string }
  | { units: { label: string; text: string; low_text?: boolean }[]; unit_kind: string; size?: number; modified_at?: string };

export interface ReadingBench {
  bridge: FakeBridge;
  /** The test's database, when the bench was asked for one. */
  db: Database | null;
  files: Map<string, FakeFile>;
  call: (name: string, args?: ToolArguments, ctx?: Partial<ToolContext>) => Promise<ToolResult>;
}

/** A workspace path of the space from a native one ("<space>/notes/a.md"). */
const relative = (path: string) => (path.startsWith(`${ME}/`) ? path.slice(ME.length + 1) : path);

const sizeOf = (file: FakeFile) =>
  typeof file === "string" ? new TextEncoder().encode(file).length : "bytes" in file ? file.bytes.length : (file.size ?? 1000);

const entryOf = (path: string, file: FakeFile) => ({
  name: path.split("/").pop(),
  path: `${ME}/${path}`,
  is_dir: false,
  size: sizeOf(file),
  modified_at: typeof file !== "string" && file.modified_at !== undefined ? file.modified_at : "2025-03-04T10:00:00Z",
});

/** The tools installed, a workspace of the given files, and with `sql` the native database (signed in). */
export function readingBench(files: Record<string, FakeFile> = {}, options: { sql?: boolean } = {}): ReadingBench {
  let db: Database | null = null;
  let bridge: FakeBridge;
  if (options.sql) {
    ({ db, bridge } = installSqlBridge());
    addMe(db);
    signIn();
  } else bridge = installFakeBridge();
  resetWorkspaceClient();
  clearToolRegistry();
  installReadingTools();
  clearWorkspaceTexts();
  forgetReadViews();
  forgetFileHashes();
  const table = new Map(Object.entries(files));
  const file = (native: string) => {
    const found = table.get(relative(native));
    if (found === undefined) throw `File not found: ${native}`;
    return found;
  };
  bridge
    .on("ws_mkdir", () => null)
    .on("ws_grep", () => [])
    .on("ws_list", () => ({ root: WORKSPACE_ROOT, entries: [] }))
    .on("ws_read", ({ args }: { args: { path: string } }) => {
      const found = file(args.path);
      if (typeof found !== "string") throw "Failed to read file: stream did not contain valid UTF-8";
      return { content: found, size: sizeOf(found), modified_at: "2025-03-04T10:00:00Z" };
    })
    .on("ws_read_binary", ({ args }: { args: { path: string; max_bytes?: number } }) => {
      const found = file(args.path);
      const bytes = typeof found === "string" ? new TextEncoder().encode(found) : "bytes" in found ? found.bytes : new Uint8Array();
      if (args.max_bytes !== undefined && bytes.length > args.max_bytes) {
        throw `too large: ${Math.ceil(bytes.length / 1e6)} MB, at most ${Math.floor(args.max_bytes / 1e6)} MB`;
      }
      return { data: Array.from(bytes), mime_type: "application/octet-stream", size: bytes.length };
    })
    .on("ws_search", ({ args }: { args: { query: string } }) =>
      [...table]
        .filter(([path]) => path.split("/").pop()!.toLowerCase().includes(args.query.toLowerCase()))
        .map(([path, f]) => entryOf(path, f)),
    )
    .on("doc_read_units", ({ args }: { args: { path: string } }) => {
      const prefix = `${WORKSPACE_ROOT}/${ME}/`;
      if (!args.path.startsWith(prefix)) throw "Access denied: path outside app data directory";
      const found = file(`${ME}/${args.path.slice(prefix.length)}`);
      if (typeof found === "string" || !("units" in found)) throw "Cannot detect file format";
      const units = found.units.map((u, i) => ({ n: i + 1, low_text: false, ...u }));
      return { doc_format: "pdf", unit_kind: found.unit_kind, total_units: units.length, units };
    });
  return {
    bridge,
    db,
    files: table,
    call: (name, args = {}, ctx = {}) => executeToolCall({ name, arguments: { ...args } }, { ...CONTEXT, ...ctx }),
  };
}
