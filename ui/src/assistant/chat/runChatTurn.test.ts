// @vitest-environment jsdom
// Whole turns against the scripted own model: its answers are streamed over
// the fake bridge, translated and read, and the loop runs the fake handlers
// through the real registry.
import { beforeEach, describe, expect, it, vi } from "vitest";

import { registerAutoApproval, SIGN_IN_FIRST, toolSuccess, type ToolArguments } from "../tools";
import { ME } from "../../test/fixtures";
import { MULTIPLE_WRITES_TEXT } from "./dispatch/dispatchRound";
import { runChatTurn } from "./runChatTurn";
import { CONFIRMATION_NEEDED, CONTINUE_TEXT, STOP_SUFFIX, WRAP_UP_TEXT } from "./rounds/turnTexts";
import { finalToolMessages, openChatBench, SESSION, userMessage, type ChatBench } from "./testing/chatBench";
import { activeTurnCount, stopAllTurns } from "./turns";
import type { ChatMessage } from "./turnTypes";

let bench: ChatBench;
beforeEach(() => {
  bench = openChatBench();
  vi.spyOn(console, "info").mockImplementation(() => {});
});

const call = (name: string, args: ToolArguments, id = `c-${name}-${JSON.stringify(args).length}`) => ({
  id,
  name,
  arguments: JSON.stringify(args),
});
const toolRound = (...calls: ReturnType<typeof call>[]) => ({ toolCalls: calls, finishReason: "tool_calls" });
const said = (text: string, finishReason = "stop") => ({ text: [text], finishReason });

/** The messages of the n-th request (0-based) as the own server got them. */
const sent = (n: number): any[] => bench.model.requests[n].body.messages;
const lastUserText = (n: number) => sent(n).filter((m) => m.role === "user").pop()?.content;
const toolTexts = (n: number) => sent(n).filter((m) => m.role === "tool").map((m) => m.content as string);

describe("the rounds", () => {
  it("after 20 rounds of tool calls, wraps up: the tool call of the wrap-up changes nothing, its text is the answer", async () => {
    bench.handle("search_kb", (args) => toolSuccess("search_kb", [{ title: String(args.query) }]));
    bench.handle("save_deliverable");
    for (let i = 1; i <= 20; i++) bench.model.answer(toolRound(call("search_kb", { query: `q${i}` }, `c${i}`)));
    bench.model.answer({ text: ["Here is what I found."], toolCalls: [call("save_deliverable", { filename: "a.md", content: "x" })], finishReason: "tool_calls" });

    const result = await bench.turn("Why does the stage drift?");

    expect(bench.model.requests).toHaveLength(21);
    expect(lastUserText(20)).toBe(WRAP_UP_TEXT);
    expect(bench.calls.get("search_kb")).toHaveLength(20);
    expect(bench.calls.get("save_deliverable")).toBeUndefined();
    expect(result.message.content).toBe("Here is what I found.");
    expect(finalToolMessages(bench.shown).every((m) => !m.isInProgress)).toBe(true);
    expect(activeTurnCount()).toBe(0);
  });

  it("continues an answer cut at the token limit at most 3 times, the pieces joined without separator", async () => {
    bench.model.answer(said("The chamber ", "length"), said("pressure rises ", "length"), said("by 0.2 mTorr ", "length"), said("per minute", "length"));
    const result = await bench.turn("How fast does the chamber leak?");
    expect(bench.model.requests).toHaveLength(4);
    expect([1, 2, 3].map(lastUserText)).toEqual([CONTINUE_TEXT, CONTINUE_TEXT, CONTINUE_TEXT]);
    expect(result.message.content).toBe("The chamber pressure rises by 0.2 mTorr per minute");
  });

  it("a cut-off call and token-limit continuations share the three continuations", async () => {
    bench.handle("write_workspace_file");
    bench.model.answer(
      { text: ["I will write the note."], toolCalls: [{ id: "w1", name: "write_workspace_file", arguments: '{"path":"notes/a.md","content":"abc' }], finishReason: "length" },
      said("Part one, ", "length"),
      said("part two, ", "length"),
      said("part three", "length"),
    );
    const result = await bench.turn("Write me a long note.");
    expect(bench.model.requests).toHaveLength(4);
    expect(lastUserText(1)).toBe(
      "[System: your write_workspace_file call was cut off before it finished sending; its input was too long, and nothing was applied. Do NOT repeat the same call. For a long NEW file: call write_workspace_file with only the first part (at most about 300 lines, stopping at a clean boundary) and more: true, then append_workspace_file with the draft id it returns for each following part, one part per response, the final one with last: true. For a change to an existing file: use edit_workspace_file on just the region that changes. Continue now.]",
    );
    expect(sent(1).at(-2)).toEqual({ role: "assistant", content: "I will write the note." });
    expect(result.message.content).toBe("I will write the note.\n\nPart one, part two, part three");
    const [written] = finalToolMessages(bench.shown);
    expect(written.toolResults?.[0].error).toBe("the action was too long to send in one piece");
    expect(bench.calls.get("write_workspace_file")).toBeUndefined();
  });

  it("from round 2, a message list above 480,000 characters goes to the wrap-up", async () => {
    bench.handle("search_kb", () => toolSuccess("search_kb", []));
    bench.model.answer(toolRound(call("search_kb", { query: "seal" })), said("Summary."));
    const long = "x".repeat(490_000);
    const result = await bench.turn(long);
    expect(bench.model.requests).toHaveLength(2);
    expect(lastUserText(1)).toBe(WRAP_UP_TEXT);
    expect(result.message.content).toBe("Summary.");
  });
});

describe("writes", () => {
  const two = () => toolRound(call("save_deliverable", { filename: "a.md", content: "A" }, "w1"), call("save_deliverable", { filename: "b.md", content: "B" }, "w2"));

  it("of two writes in one round the first shows its card and the turn waits; the second waits for it", async () => {
    bench.handle("save_deliverable");
    bench.model.answer(two());
    const result = await bench.turn("Save both notes.");
    expect(result.pending).toBe(true);
    expect(result.message.content).toBe(CONFIRMATION_NEEDED);
    const [first, second] = finalToolMessages(bench.shown);
    expect(first.pendingConfirmation?.confirmation?.action).toBe("save_deliverable");
    expect(second.toolResults?.[0].error).toBe("Pending — will run after the previous action completes.");
    expect(bench.calls.get("save_deliverable")).toBeUndefined();
    expect(bench.model.requests).toHaveLength(1);
  });

  it("a write that runs at once takes the round's one write, and the model is told to re-issue the second", async () => {
    bench.handle("save_deliverable");
    registerAutoApproval("save_deliverable", () => true);
    bench.model.answer(two(), said("Saved the first."));
    const result = await bench.turn("Save both notes.");
    expect(bench.calls.get("save_deliverable")).toHaveLength(1);
    expect(toolTexts(1)[1]).toBe(`Error: ${MULTIPLE_WRITES_TEXT}`);
    expect(result.message.content).toBe("Saved the first.");
  });
});

describe("bad arguments", () => {
  it.each([
    ["an unknown parameter", { query: "seal", colour: "red" }],
    ["text for a number", { query: "seal", limit: "abc" }],
    ["a missing required one", { limit: 3 }],
  ])("%s: the model gets the registry's sentence as an error and the turn goes on", async (_name, args) => {
    bench.handle("search_kb");
    bench.model.answer(toolRound(call("search_kb", args)), said("Let me try again."));
    const result = await bench.turn("Find the seal.");
    expect(bench.calls.get("search_kb")).toBeUndefined();
    expect(toolTexts(1)[0]).toMatch(/^Error: \S/);
    expect(result.message.content).toBe("Let me try again.");
  });
});

describe("stops", () => {
  const holding = (text: string) => ({
    text: [text],
    toolCalls: [{ id: "r1", name: "search_kb", arguments: '{"query":"se' }],
    hold: true,
  });

  it("a stop while streaming keeps the partial text with the suffix, leaves no tool running and stops the calculations", async () => {
    bench.handle("search_kb");
    bench.model.answer(holding("Checking the seal"));
    const turn = bench.turn("Is the seal worn?");
    await vi.waitFor(() => expect(bench.shown.some((m) => m.isInProgress)).toBe(true));
    stopAllTurns();
    const result = await turn;
    expect(result.stopped).toBe(true);
    expect(result.message.content).toBe(`Checking the seal\n\n${STOP_SUFFIX}`);
    expect([...bench.bubbles.values()].join("")).toBe(`Checking the seal\n\n${STOP_SUFFIX}`);
    const [placeholder] = finalToolMessages(bench.shown);
    expect(placeholder.isInProgress).toBeUndefined();
    expect(placeholder.toolResults?.[0].error).toBe("cancelled before the action completed");
    expect(bench.bridge.callsOf("python_cancel").map((c) => (c.args as { ownerId: string }).ownerId)).toEqual([SESSION]);
  });

  it("stopAllTurns stops the turns of two sessions", async () => {
    bench.model.answer(holding("One"), holding("Two"));
    const a = bench.turn("first", { sessionId: "s-a" });
    const b = bench.turn("second", { sessionId: "s-b" });
    await vi.waitFor(() => expect(bench.model.requests).toHaveLength(2));
    expect(activeTurnCount()).toBe(2);
    stopAllTurns();
    const results = await Promise.all([a, b]);
    expect(results.map((r) => r.stopped)).toEqual([true, true]);
    expect(bench.bridge.callsOf("python_cancel").map((c) => (c.args as { ownerId: string }).ownerId).sort()).toEqual(["s-a", "s-b"]);
    expect(activeTurnCount()).toBe(0);
  });
});

describe("the mends", () => {
  it("a turn without a user or a space fails with Sign in first and asks no model", async () => {
    await expect(runChatTurn("hello", null, [userMessage("hello")], "", ME, () => {})).rejects.toThrow(SIGN_IN_FIRST);
    await expect(runChatTurn("hello", null, [userMessage("hello")], ME, " ", () => {})).rejects.toThrow(SIGN_IN_FIRST);
    expect(bench.model.streamCount).toBe(0);
  });

  it("a compressed history starts with a user message", async () => {
    const big = "y".repeat(40_000);
    const history: ChatMessage[] = [];
    for (let i = 0; i < 24; i++) history.push({ id: `h${i}`, role: i % 2 === 0 ? "user" : "assistant", content: big, timestamp: "" });
    history.push(userMessage("And now?"));
    bench.model.answer(said("Now this."));
    await bench.turn("And now?", { history });
    const messages = sent(0);
    expect(messages[0].role).toBe("system");
    expect(messages[1].role).toBe("user");
    expect(messages.length).toBeLessThanOrEqual(21);
  });
});
