import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import {
  clearToolRegistry,
  registerAutoApproval,
  registerConfirmationCheck,
  registerConfirmationPreview,
  registerForcedConfirmation,
  registerToolHandler,
} from "../registry";
import { toolSuccess } from "../results";
import type { ToolArguments, ToolContext, ToolPreview } from "../types";
import { executeConfirmedToolCall, executeToolCall } from "./executeToolCall";

const CONTEXT: ToolContext = { userId: "u-1", orgId: "space-1", sessionId: "s-1" };
const WRITE = "write_workspace_file";
const writeCall = () => ({ name: WRITE, arguments: { path: "notes/a.md", content: "# A", title: "  " } as ToolArguments });
const PREVIEW: ToolPreview = { kind: "diff", title: "notes/a.md", body: "+# A", added: 1, removed: 0, allowLabel: null };

let ran: ToolArguments[];

beforeEach(() => {
  ran = [];
  vi.spyOn(console, "warn").mockImplementation(() => {});
  registerToolHandler(WRITE, (args) => {
    ran.push(args);
    return toolSuccess(WRITE, { status_line: "Wrote notes/a.md" });
  });
  registerConfirmationPreview(WRITE, () => PREVIEW);
});
afterEach(() => {
  clearToolRegistry();
  vi.restoreAllMocks();
});

describe("a tool that changes things waits for the user's approval", () => {
  it("becomes a confirmation carrying the normalised arguments and the preview, and runs nothing", async () => {
    expect(await executeToolCall(writeCall(), CONTEXT)).toEqual({
      toolName: WRITE,
      success: true,
      confirmation: { action: WRITE, fields: { path: "notes/a.md", content: "# A" }, preview: PREVIEW },
    });
    expect(ran).toEqual([]);
  });

  it("a check that answers a text is the failure: no card, no run", async () => {
    registerConfirmationCheck(WRITE, async () => "notes/a.md exists; read it and use edit_workspace_file.");
    expect(await executeToolCall(writeCall(), CONTEXT)).toEqual({
      toolName: WRITE,
      success: false,
      error: "notes/a.md exists; read it and use edit_workspace_file.",
    });
    expect(ran).toEqual([]);
  });

  it("a check that throws is ignored and the card is shown", async () => {
    registerConfirmationCheck(WRITE, () => {
      throw new Error("disk gone");
    });
    const answer = await executeToolCall(writeCall(), CONTEXT);
    expect(answer.confirmation?.action).toBe(WRITE);
    expect(ran).toEqual([]);
  });

  it("a preview builder that throws gives a card without preview", async () => {
    registerConfirmationPreview(WRITE, async () => {
      throw new Error("no diff");
    });
    const answer = await executeToolCall(writeCall(), CONTEXT);
    expect(answer.confirmation).toEqual({ action: WRITE, fields: { path: "notes/a.md", content: "# A" } });
  });

  it.each<[string, () => void, ToolContext]>([
    ["auto-approval", () => registerAutoApproval(WRITE, (args) => args.path === "notes/a.md"), CONTEXT],
    ["pre-approval by the context", () => {}, { ...CONTEXT, preApproved: (call) => call.name === WRITE }],
  ])("%s runs the call at once", async (_case, setUp, context) => {
    setUp();
    expect(await executeToolCall(writeCall(), context)).toEqual(toolSuccess(WRITE, { status_line: "Wrote notes/a.md" }));
    expect(ran).toEqual([{ path: "notes/a.md", content: "# A" }]);
  });

  it("forced confirmation shows the card even when pre-approved and auto-approved", async () => {
    registerAutoApproval(WRITE, () => true);
    registerForcedConfirmation(WRITE, (args) => String(args.path).endsWith(".md"));
    const answer = await executeToolCall(writeCall(), { ...CONTEXT, preApproved: () => true });
    expect(answer.confirmation?.preview).toEqual(PREVIEW);
    expect(ran).toEqual([]);
  });

  it("a pre-approval that throws shows the card", async () => {
    const answer = await executeToolCall(writeCall(), {
      ...CONTEXT,
      preApproved: () => {
        throw new Error("broken");
      },
    });
    expect(answer.confirmation?.action).toBe(WRITE);
  });
});

describe("executeConfirmedToolCall runs what the user approved", () => {
  it("validates again and runs the handler", async () => {
    expect((await executeConfirmedToolCall(writeCall(), CONTEXT)).success).toBe(true);
    expect(ran).toEqual([{ path: "notes/a.md", content: "# A" }]);
    const missing = await executeConfirmedToolCall({ name: WRITE, arguments: { path: "notes/a.md" } }, CONTEXT);
    expect(missing).toEqual({ toolName: WRITE, success: false, error: "Missing required parameter: content" });
    expect(ran).toHaveLength(1);
  });

  it("refuses a tool that needs no confirmation", async () => {
    expect(await executeConfirmedToolCall({ name: "search_workspace", arguments: { query: "pump" } }, CONTEXT)).toEqual({
      toolName: "search_workspace",
      success: false,
      error: "Tool search_workspace does not require confirmation",
    });
  });
});

describe("a call always ends in an answer", () => {
  it("a handler that throws gives a failure with its message", async () => {
    registerToolHandler("search_workspace", async () => {
      throw new Error("the index is being rebuilt");
    });
    expect(await executeToolCall({ name: "search_workspace", arguments: { query: "pump" } }, CONTEXT)).toEqual({
      toolName: "search_workspace",
      success: false,
      error: "the index is being rebuilt",
    });
  });

  it("a missing handler gives its text", async () => {
    expect(await executeToolCall({ name: "search_kb", arguments: { query: "pump" } }, CONTEXT)).toEqual({
      toolName: "search_kb",
      success: false,
      error: "No handler registered for tool: search_kb",
    });
  });

  it("a validation failure reaches no handler", async () => {
    const handler = vi.fn();
    registerToolHandler("search_workspace", handler);
    const answer = await executeToolCall({ name: "search_workspace", arguments: { query: "q", limit: "lots" } }, CONTEXT);
    expect(answer.error).toBe('Parameter limit must be a number, got "lots"');
    expect(handler).not.toHaveBeenCalled();
  });

  it.each<[string, Partial<ToolContext>]>([
    ["no user", { userId: "" }],
    ["no space", { orgId: "  " }],
    ["neither", { userId: undefined, orgId: undefined }],
  ])("a context with %s gives 'Sign in first.' and runs nothing", async (_case, change) => {
    const handler = vi.fn();
    registerToolHandler("search_workspace", handler);
    const context = { ...CONTEXT, ...change } as ToolContext;
    for (const run of [executeToolCall, executeConfirmedToolCall]) {
      expect(await run({ name: "search_workspace", arguments: { query: "q" } }, context)).toEqual({
        toolName: "search_workspace",
        success: false,
        error: "Sign in first.",
      });
      expect((await run(writeCall(), context)).error).toBe("Sign in first.");
    }
    expect(handler).not.toHaveBeenCalled();
    expect(ran).toEqual([]);
  });
});
