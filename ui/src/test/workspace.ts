// The workspace client's tests and those of its callers: the client's window
// state emptied, and a fake bridge that accepts every workspace change.
import { installFakeBridge, type FakeBridge } from "../foundation/native/fakeBridge";
import { forgetWorkspaceRoot } from "../foundation/workspace/absolutePath";
import { forgetEnsuredFolder } from "../foundation/workspace/client";
import { forgetPendingIndexUpdate } from "../foundation/workspace/indexUpdate";

export const WORKSPACE_ROOT = "/data/workspace";

export function resetWorkspaceClient(): void {
  forgetEnsuredFolder();
  forgetWorkspaceRoot();
  forgetPendingIndexUpdate();
}

/** A fresh fake whose workspace commands succeed; listings are empty, reads answer their path. */
export function installWorkspaceBridge(): FakeBridge {
  resetWorkspaceClient();
  const done = () => null;
  return installFakeBridge()
    .on("ws_mkdir", done)
    .on("ws_write", done)
    .on("ws_write_binary", done)
    .on("ws_delete", done)
    .on("ws_rename", done)
    .on("ws_list", () => ({ root: WORKSPACE_ROOT, entries: [] }))
    .on("ws_read", (a: { args: { path: string } }) => ({ content: a.args.path, size: a.args.path.length, modified_at: "" }))
    .on("ws_search", () => [])
    .on("ws_grep", () => [])
    .on("workspace_index_update", () => ({ files: 0, chunks: 0, removed: 0 }));
}

/** What was sent, as [command, argument record], in order. */
export const sentArgs = (fake: FakeBridge) =>
  fake.calls.map((c) => [c.cmd, (c.args as { args?: Record<string, unknown> }).args ?? {}] as const);
