// What the writing tools' tests share: the tools installed in the registry and
// called as the model calls them (a card's approval runs the call it shows),
// and a workspace on the fake bridge that keeps its files in a table and
// remembers every write with its reason, the way the native side does.
import type { FakeBridge } from "../../../foundation/native/fakeBridge";
import { ME } from "../../../test/fixtures";
import { installWorkspaceBridge } from "../../../test/workspace";
import { forgetReadViews } from "../../reading/workspace/readViews";
import { executeConfirmedToolCall, executeToolCall } from "../../tools/calls/executeToolCall";
import { clearToolRegistry, registerToolHandler } from "../../tools/registry";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { readWorkspaceFile } from "../../reading/workspace/readWorkspaceFile";
import { forgetDrafts } from "../drafts/draftStore";
import { installWritingTools } from "../registerWritingTools";

export const SESSION = "chat-1";
export const CONTEXT: ToolContext = { userId: ME, orgId: ME, sessionId: SESSION };

export interface Written {
  path: string;
  content: string;
  reason: string | null;
}

export interface WritingBench {
  bridge: FakeBridge;
  files: Map<string, string>;
  writes: Written[];
  /** A call as the model makes it: run at once, refused, or answered with its card. */
  call: (name: string, args?: ToolArguments, ctx?: Partial<ToolContext>) => Promise<ToolResult>;
  /** The user's approval of a card: the call it shows runs. */
  approve: (card: ToolResult, ctx?: Partial<ToolContext>) => Promise<ToolResult>;
  /** The next ws_write fails with this text. */
  failNextWrite: (text: string) => void;
}

/** A file whose text begins so is not UTF-8 for ws_read. */
export const BINARY = "\u0000binary";

const relative = (path: string) => (path.startsWith(`${ME}/`) ? path.slice(ME.length + 1) : path);

export function writingBench(files: Record<string, string> = {}): WritingBench {
  clearToolRegistry();
  installWritingTools();
  registerToolHandler("read_workspace_file", readWorkspaceFile);
  forgetDrafts();
  forgetReadViews();
  const table = new Map(Object.entries(files));
  const writes: Written[] = [];
  let failure: string | null = null;
  const bridge = installWorkspaceBridge()
    .on("ws_read", ({ args }: { args: { path: string } }) => {
      const found = table.get(relative(args.path));
      if (found === undefined) throw `File not found: ${args.path}`;
      if (found.startsWith(BINARY)) throw "Failed to read file: stream did not contain valid UTF-8";
      return { content: found, size: new TextEncoder().encode(found).length, modified_at: "2025-03-04T10:00:00Z" };
    })
    .on("ws_write", ({ args }: { args: { path: string; content: string; reason: string | null } }) => {
      if (failure !== null) {
        const text = failure;
        failure = null;
        throw text;
      }
      table.set(relative(args.path), args.content);
      writes.push({ path: relative(args.path), content: args.content, reason: args.reason });
      return null;
    });
  const context = (ctx?: Partial<ToolContext>): ToolContext => ({ ...CONTEXT, ...ctx });
  return {
    bridge,
    files: table,
    writes,
    call: (name, args = {}, ctx) => executeToolCall({ name, arguments: { ...args } }, context(ctx)),
    approve: (card, ctx) => {
      if (!card.confirmation) throw new Error(`${card.toolName} shows no card: ${card.error ?? JSON.stringify(card.data)}`);
      return executeConfirmedToolCall({ name: card.toolName, arguments: card.confirmation.fields }, context(ctx));
    },
    failNextWrite: (text) => {
      failure = text;
    },
  };
}

/** A text of `lines` numbered lines. */
export const numberedText = (lines: number, word = "line") =>
  Array.from({ length: lines }, (_, i) => `${word} ${i + 1}`).join("\n") + "\n";
