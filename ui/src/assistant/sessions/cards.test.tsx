// Approval cards in a stored conversation: confirmed, cancelled, and after a
// reload, with a scripted turn in place of the assistant's.
import { act } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import { PAGE_EVENTS } from "../../foundation/shell/page/pageEvents";
import { ME } from "../../test/fixtures";
import type { ChatMessage } from "../chat/turnTypes";
import { DEFERRED_WRITE_TEXT, registerToolHandler, toolFailure, toolStatusLine, toolSuccess, type ToolResult } from "../tools";
import { openDraft, sealDraft, startDraft } from "../writing/drafts/draftStore";
import { CANCELLED_WITH_DECLINED, DRAFT_CANCELLED, SUPERSEDED_ERROR } from "./approvals/approvalTexts";
import { EXPIRED_CARD_ERROR } from "./store/messageRows";
import { chatHarnessPerTest, scriptedTurn, settle, toolMessage } from "./testing/chatHarness";

vi.mock("../chat/runChatTurn", () => ({ runChatTurn: vi.fn() }));

const bench = chatHarnessPerTest();

const NOTE = "# Leak check\n" + "Step by step, with every reading.\n".repeat(20);

function card(name: string, fields: Record<string, unknown>): ChatMessage {
  const waiting: ToolResult = { toolName: name, success: true, confirmation: { action: name, fields } };
  return toolMessage(name, undefined, {
    content: toolStatusLine(name, true),
    toolCalls: [{ name, arguments: { ...fields, content: "shortened…" } }],
    toolResults: [waiting],
    pendingConfirmation: waiting,
  });
}

const deferred = (name: string) =>
  toolMessage(name, undefined, { content: toolStatusLine(name, false, DEFERRED_WRITE_TEXT), toolResults: [toolFailure(name, DEFERRED_WRITE_TEXT)] });

/** A conversation whose turn ended with `waiting` on its card and the deferred messages after it. */
async function pendingConversation(waiting: ChatMessage, ...after: ChatMessage[]) {
  bench.turns(
    scriptedTurn({
      steps: [{ message: waiting }, ...after.map((message) => ({ message }))],
      result: { pending: true, message: { id: "final", role: "assistant", content: "I need your confirmation before proceeding.", timestamp: "" } },
    }),
  );
  const hook = bench.mount();
  await settle();
  await act(() => hook.result.current.sendMessage("Write the leak check note, then run the logger"));
  return hook;
}

const stored = (id: string) =>
  bench.rows<{ content: string; tool_results: string | null }>("SELECT content, tool_results FROM chat_messages WHERE id = ?", id)[0]!;

describe("a confirmed card", () => {
  it("runs the call with its whole arguments, supersedes the deferred action and goes on with the outcome", async () => {
    const written: unknown[] = [];
    registerToolHandler("write_workspace_file", (args) => {
      written.push(args);
      return toolSuccess("write_workspace_file", { path: args.path, artifacts: [{ kind: "workspace_file", path: args.path, label: "a.md" }] });
    });
    const waiting = card("write_workspace_file", { path: "notes/leak-check.md", content: NOTE });
    const later = deferred("run_command");
    const { result } = await pendingConversation(waiting, later);
    expect(result.current.toolCallCount).toBe(2);
    expect(stored(waiting.id).content).toBe("Writing was proposed but not confirmed");

    const changed = vi.fn();
    window.addEventListener(PAGE_EVENTS.workspaceChanged, changed);
    bench.turns(scriptedTurn({ steps: [{ text: "Wrote notes/leak-check.md." }] }));
    await act(() => result.current.confirmTool(waiting.id, waiting.toolCalls![0], { allow: true }));
    window.removeEventListener(PAGE_EVENTS.workspaceChanged, changed);

    expect(written).toEqual([{ path: "notes/leak-check.md", content: NOTE }]);
    const shown = result.current.messages.find((m) => m.id === waiting.id)!;
    expect(shown).toMatchObject({ content: "Writing · Done" });
    expect(shown.pendingConfirmation).toBeUndefined();
    expect(stored(waiting.id).content).toBe("Writing · Done");
    expect(JSON.parse(stored(waiting.id).tool_results!)[0]).toMatchObject({ success: true, data: { artifacts: [{ path: "notes/leak-check.md" }] } });
    expect(changed).toHaveBeenCalledTimes(1);

    expect(result.current.messages.find((m) => m.id === later.id)!.toolResults![0]!.error).toBe(SUPERSEDED_ERROR);
    expect(JSON.parse(stored(later.id).tool_results!)[0].error).toBe(SUPERSEDED_ERROR);

    const [text, , history, userId, , , mentions, options] = bench.turnCalls()[1]!;
    expect(text).toMatch(/^\[System: tool write_workspace_file completed\. Result: \{"path":"notes\/leak-check\.md"\} If you have additional pending write actions/);
    expect(history.at(-1)).toMatchObject({ role: "user", content: text });
    expect([userId, mentions, options.attachments]).toEqual([ME, [], []]);
    // "allow" lets further edits of that file run without a card in this session.
    expect(options.preApproved!({ name: "edit_workspace_file", arguments: { path: "notes/leak-check.md" } })).toBe(true);
    expect(options.preApproved!({ name: "edit_workspace_file", arguments: { path: "notes/other.md" } })).toBe(false);
    expect(result.current.messages.at(-1)).toMatchObject({ role: "assistant", content: "Wrote notes/leak-check.md." });
    // The system note goes to the model only; it is neither shown nor stored.
    expect(bench.rows("SELECT count(*) AS n FROM chat_messages WHERE content LIKE '[System:%'")).toEqual([{ n: 0 }]);
  });

  it("that fails tells the next turn in the failure's words", async () => {
    registerToolHandler("write_workspace_file", () => toolFailure("write_workspace_file", "The disk is full."));
    const waiting = card("write_workspace_file", { path: "notes/a.md", content: "x" });
    const { result } = await pendingConversation(waiting);
    bench.turns(scriptedTurn({ steps: [{ text: "The write failed: the disk is full." }] }));
    await act(() => result.current.confirmTool(waiting.id));
    expect(bench.turnCalls()[1]![0]).toBe(
      "[System: tool write_workspace_file FAILED after the user approved it. Error: The disk is full. Briefly tell the user what failed and why, then propose the next step. Retry the same call at most once, and only if the error looks transient.]",
    );
    expect(result.current.messages.find((m) => m.id === waiting.id)!.content).toBe("Writing · Not completed");
  });
});

describe("a cancelled card", () => {
  it("sets aside the two deferred writes after it and says so", async () => {
    const waiting = card("write_workspace_file", { path: "notes/a.md", content: "x" });
    const first = deferred("append_workspace_file");
    const second = deferred("run_command");
    const { result } = await pendingConversation(waiting, first, second);

    await act(() => result.current.cancelTool(waiting.id));
    const reply = "Cancelled. I also set aside 2 follow-on actions that depended on it; ask me if you still want them.";
    expect(result.current.messages.at(-1)).toMatchObject({ role: "assistant", content: reply });
    expect(stored(waiting.id)).toEqual({ content: "Action cancelled by user.", tool_results: null });
    for (const m of [first, second]) expect(JSON.parse(stored(m.id).tool_results!)[0].error).toBe(CANCELLED_WITH_DECLINED);
    expect(bench.rows("SELECT content FROM chat_messages WHERE role = 'assistant' ORDER BY created_at, rowid").at(-1)).toEqual({ content: reply });
    expect(bench.turnCalls()).toHaveLength(1);
  });

  it("of a draft's last part drops the draft it is sealed for", async () => {
    const { result: hook } = await pendingConversation(toolMessage("search_kb", []));
    const session = hook.current.currentSessionId;
    const key = { space: ME, session, path: "pages/report.html" };
    const { draft } = startDraft(key, { body: "<h1>Report</h1>", template: "zelt-document", title: null, fullRewriteReason: null });
    const sealed = sealDraft(draft, "<p>end</p>");
    const last = card("append_workspace_file", { path: "pages/report.html", draft: draft.id, card: sealed, content: "<p>end</p>", last: true });
    bench.turns(scriptedTurn({ steps: [{ message: last }], result: { pending: true } }));
    await act(() => hook.current.sendMessage("Finish the report"));

    await act(() => hook.current.cancelTool(last.id));
    expect(openDraft(key)).toBeNull();
    expect(hook.current.messages.at(-1)!.content).toBe(DRAFT_CANCELLED);
  });
});

describe("after a reload", () => {
  it("a stored card reads as proposed and not confirmed, and can no longer run", async () => {
    const waiting = card("run_command", { command: "make test" });
    const first = await pendingConversation(waiting);
    first.unmount();

    const { result } = bench.mount();
    await settle();
    const reloaded = result.current.messages.find((m) => m.id === waiting.id)!;
    expect(reloaded.content.endsWith("was proposed but not confirmed")).toBe(true);
    expect(reloaded.toolResults).toEqual([{ toolName: "run_command", success: false, error: EXPIRED_CARD_ERROR }]);
    expect(reloaded.pendingConfirmation).toBeUndefined();
    await act(() => result.current.confirmTool(waiting.id, waiting.toolCalls![0]));
    expect(bench.turnCalls()).toHaveLength(1);
  });
});
