// Sending messages through the chat controller: what is shown and stored,
// with a scripted turn in place of the assistant's.
import { act } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import { useChatInputStore } from "../../foundation/stores/chatInputStore";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { useTabStore } from "../../foundation/stores/tabStore";
import { addSpace, ME, signOut, TEAM } from "../../test/fixtures";
import { sqlExecute, type SqlStatement } from "../../test/nativeDb/sqliteBridge";
import { activeTurnCount } from "../chat/turns";
import { ContextFullError } from "../chat/turnTypes";
import { CONDENSE_SYSTEM } from "./condense/summaryRequest";
import { TITLE_SYSTEM } from "./titles/sessionTitle";
import { CONTEXT_FULL_OUTCOMES, CONTEXT_FULL_SHORTENING } from "./controller/chatTexts";
import { chatHarnessPerTest, scriptedTurn, settle, toolMessage } from "./testing/chatHarness";

vi.mock("../chat/runChatTurn", () => ({ runChatTurn: vi.fn() }));

const bench = chatHarnessPerTest();

describe("a scripted conversation", () => {
  it("is stored with its messages, tokens and costs, titled after its first exchange", async () => {
    bench.model.answer({ when: TITLE_SYSTEM, text: ['"Stage drift on the wafer stage."'], finishReason: "stop" });
    const search = toolMessage("search_kb", [{ title: "Stage encoder" }]);
    bench.turns(
      scriptedTurn({ steps: [{ message: { ...search, isInProgress: true, toolResults: undefined } }, { message: search }, { text: "The encoder " }, { text: "drifts." }], result: { sessionCost: 0.25 } }),
      scriptedTurn({ steps: [{ text: "Recalibrate it." }], result: { sessionCost: 0.5 } }),
    );
    useTabStore.getState().openTab({ id: "t1", type: "kb-node", entityId: "n1", title: "Stage encoder" });
    const { result } = bench.mount();
    await settle();

    await act(() => result.current.sendMessage("Why does the stage drift by 3 µm after warm-up?", [{ type: "kb-node", id: "n1", title: "Stage encoder" }]));
    await vi.waitFor(() => expect(bench.rows("SELECT title FROM chat_sessions")).toEqual([{ title: "Stage drift on the wafer stage" }]));

    const session = result.current.currentSessionId;
    expect(result.current.messages.map((m) => [m.role, m.content])).toEqual([
      ["user", "Why does the stage drift by 3 µm after warm-up?"],
      ["tool_result", "search_kb · Done"],
      ["assistant", "The encoder drifts."],
    ]);
    expect(result.current.messages[0]!.mentionTitles).toEqual(["Stage encoder"]);
    expect(result.current.messages[2]!.servedBy).toBe("Your own model, scripted-model");
    expect(result.current.toolCallCount).toBe(1);
    expect(result.current.sessionCost).toBe(0.25);
    expect(result.current.isLoading).toBe(false);

    const [text, openTab, history, userId, spaceId, , mentions, options] = bench.turnCalls()[0]!;
    expect([text, openTab, userId, spaceId, mentions]).toEqual([
      "Why does the stage drift by 3 µm after warm-up?",
      { type: "kb-node", entityId: "n1", title: "Stage encoder" },
      ME,
      ME,
      [{ type: "kb-node", id: "n1", title: "Stage encoder" }],
    ]);
    expect(history.map((m) => m.content)).toEqual(["Why does the stage drift by 3 µm after warm-up?"]);
    expect(options).toMatchObject({ sessionId: session, modelMode: "standard", attachments: [] });
    expect(options.requestId).toMatch(/[0-9a-f-]{36}/);

    await act(() => result.current.sendMessage("And then?"));
    expect(bench.rows("SELECT role, content, cost, input_tokens, output_tokens, cache_read_tokens, cache_creation_tokens, model FROM chat_messages ORDER BY created_at, rowid")).toEqual([
      { role: "user", content: "Why does the stage drift by 3 µm after warm-up?", cost: 0, input_tokens: null, output_tokens: null, cache_read_tokens: null, cache_creation_tokens: null, model: "own-model" },
      { role: "tool_result", content: "search_kb · Done", cost: 0, input_tokens: null, output_tokens: null, cache_read_tokens: null, cache_creation_tokens: null, model: null },
      { role: "assistant", content: "The encoder drifts.", cost: 0.25, input_tokens: 900, output_tokens: 100, cache_read_tokens: 80, cache_creation_tokens: 20, model: "own-model:scripted-model" },
      { role: "user", content: "And then?", cost: 0, input_tokens: null, output_tokens: null, cache_read_tokens: null, cache_creation_tokens: null, model: "own-model" },
      { role: "assistant", content: "Recalibrate it.", cost: 0.5, input_tokens: 900, output_tokens: 100, cache_read_tokens: 80, cache_creation_tokens: 20, model: "own-model:scripted-model" },
    ]);
    const [stored] = bench.rows<{ tool_results: string }>("SELECT tool_results FROM chat_messages WHERE role = 'tool_result'");
    expect(JSON.parse(stored!.tool_results)[0].data).toEqual({ count: 1, api_digest: expect.any(String) });
    expect(bench.rows("SELECT user_id, org_id, space_id, total_cost, tool_calls, model_mode FROM chat_sessions")).toEqual([
      { user_id: ME, org_id: ME, space_id: null, total_cost: 0.75, tool_calls: 0, model_mode: "standard" },
    ]);
    expect(bench.turnCalls()[1]![2].map((m) => m.content)).toEqual([
      "Why does the stage drift by 3 µm after warm-up?",
      "search_kb · Done",
      "The encoder drifts.",
      "And then?",
    ]);
    // The title is asked once, after the first exchange only.
    expect(bench.model.requests.filter((r) => r.body.messages[0].content === TITLE_SYSTEM)).toHaveLength(1);
  });

  it("is read back in the order it was shown, even when everything happened in one instant", async () => {
    vi.useFakeTimers({ toFake: ["Date"], now: new Date("2026-03-01T08:00:00.000Z") });
    bench.turns(
      scriptedTurn({
        steps: [
          { text: "Let me look." },
          { message: toolMessage("search_kb", []) },
          { text: "Found it.", bubble: "b2" },
          { message: toolMessage("get_procedure", {}) },
          // A closing line goes to the bubble last written, stored already.
          { text: "\n\nSafety check: read the procedure first.", bubble: "b2" },
        ],
        result: { sessionCost: 0.1 },
      }),
    );
    const first = bench.mount();
    await settle();
    await act(() => first.result.current.sendMessage("Where is the vent procedure?"));
    const shown = first.result.current.messages.map((m) => m.content);
    first.unmount();
    const again = bench.mount();
    await settle();
    vi.useRealTimers();
    expect(again.result.current.messages.map((m) => m.content)).toEqual(shown);
    const found = "Found it.\n\nSafety check: read the procedure first.";
    expect(shown).toEqual(["Where is the vent procedure?", "Let me look.", "search_kb · Done", found, "get_procedure · Done"]);
    expect(bench.rows("SELECT content, cost, model FROM chat_messages WHERE role = 'assistant' ORDER BY rowid")).toEqual([
      { content: "Let me look.", cost: 0, model: null },
      { content: found, cost: 0.1, model: "own-model:scripted-model" },
    ]);
  });

  it("starts one turn for two quick sends", async () => {
    let release!: () => void;
    bench.turns(scriptedTurn({ steps: [{ wait: new Promise<void>((r) => (release = r)) }, { text: "One answer." }] }));
    const { result } = bench.mount();
    await settle();
    let first!: Promise<void>;
    act(() => {
      first = result.current.sendMessage("Is the turbo pump at speed?");
      void result.current.sendMessage("Is the turbo pump at speed?");
    });
    await settle();
    expect(result.current.isLoading).toBe(true);
    expect(activeTurnCount()).toBe(1);
    release();
    await act(() => first);
    expect(bench.turnCalls()).toHaveLength(1);
    expect(result.current.messages.filter((m) => m.role === "user")).toHaveLength(1);
    expect(activeTurnCount()).toBe(0);
  });

  it("shows streamed text once per animation frame", async () => {
    const frames: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((run) => frames.push(run));
    let release!: () => void;
    bench.turns(scriptedTurn({ steps: [{ text: "Vent " }, { text: "the " }, { text: "load lock." }, { wait: new Promise<void>((r) => (release = r)) }] }));
    const { result } = bench.mount();
    await settle();
    let sent!: Promise<void>;
    act(() => void (sent = result.current.sendMessage("How do I open the load lock?")));
    await settle();
    expect(frames).toHaveLength(1);
    expect(result.current.messages.map((m) => m.role)).toEqual(["user"]);
    act(() => frames.shift()!(0));
    expect(result.current.messages.at(-1)).toMatchObject({ role: "assistant", content: "Vent the load lock." });
    release();
    await act(() => sent);
  });
});

describe("a send", () => {
  it("that cannot store its message shows why, takes the message back into the composer and keeps the session unstored", async () => {
    bench.db.exec("CREATE TRIGGER refuse BEFORE INSERT ON chat_messages BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    const { result } = bench.mount();
    await settle();
    useChatInputStore.getState().clear();
    await act(() => result.current.sendMessage("Check the chiller"));
    expect(result.current.error).toBe("Database error: disk is full");
    expect(result.current.messages).toEqual([]);
    expect(useChatInputStore.getState().input).toBe("Check the chiller");
    expect(bench.turnCalls()).toHaveLength(0);
    expect(result.current.isLoading).toBe(false);
  });

  it("whose space changed meanwhile ends silently", async () => {
    addSpace(bench.db, TEAM);
    bench.bridge.on("db_execute", ({ args }: { args: SqlStatement }) => {
      const answer = sqlExecute(bench.db, args);
      if (args.sql.startsWith('insert into "chat_messages"')) useSpaceStore.getState().setCurrentSpace(TEAM, "team");
      return answer;
    });
    const { result } = bench.mount();
    await settle();
    await act(() => result.current.sendMessage("Check the chiller"));
    expect(bench.turnCalls()).toHaveLength(0);
    expect(result.current.error).toBeNull();
    expect(result.current.isLoading).toBe(false);
    expect(bench.rows("SELECT content FROM chat_messages")).toEqual([{ content: "Check the chiller" }]);
  });

  it("that fails keeps what was answered and marks the question with the failure", async () => {
    bench.turns(scriptedTurn({ steps: [{ text: "Half an answer" }], fail: new Error("the model server closed the connection") }));
    const { result } = bench.mount();
    await settle();
    await act(() => result.current.sendMessage("Why is the RF reflected power high?"));
    expect(result.current.messages[0]!.failure).toEqual({ text: "the model server closed the connection", modelSettings: false });
    expect(result.current.error).toBeNull();
    expect(bench.rows("SELECT role, content FROM chat_messages ORDER BY created_at, rowid")).toEqual([
      { role: "user", content: "Why is the RF reflected power high?" },
      { role: "assistant", content: "Half an answer" },
    ]);
    expect(result.current.isLoading).toBe(false);
  });

  it("keeps the tool messages of a turn the user left, without showing them in the next session", async () => {
    bench.turns(
      scriptedTurn({
        steps: [{ untilStopped: true }, { message: toolMessage("search_kb", []) }, { text: "Late words" }],
      }),
    );
    bench.storeSession("other", [{ role: "user", content: "Old question" }]);
    const { result } = bench.mount();
    await settle();
    let sent!: Promise<void>;
    act(() => void (sent = result.current.sendMessage("Where is the leak?")));
    await settle();
    const first = result.current.currentSessionId;
    await act(() => result.current.loadSession("other"));
    await act(() => sent);
    expect(result.current.currentSessionId).toBe("other");
    expect(result.current.messages.map((m) => m.content)).toEqual(["Old question"]);
    expect(bench.rows("SELECT role, content FROM chat_messages WHERE session_id = ? ORDER BY created_at, rowid", first).map((r: any) => r.role)).toEqual([
      "user",
      "tool_result",
      "assistant",
    ]);
  });

  it.each([
    ["too short to shorten", 2, null, CONTEXT_FULL_OUTCOMES.nothing],
    ["shortened", 16, "Earlier: the leak.", CONTEXT_FULL_OUTCOMES.shortened],
    ["not shortened this time", 16, "  ", CONTEXT_FULL_OUTCOMES.failed],
  ])("whose context is full shortens the conversation and says how that went: %s", async (_case, stored, summary, notice) => {
    bench.storeSession("s", Array.from({ length: stored }, (_, i) => ({ role: i % 2 ? "assistant" : "user", content: `m${i}` })));
    if (summary !== null) bench.model.answer({ when: CONDENSE_SYSTEM, text: [summary], finishReason: "stop", hold: false });
    bench.turns(scriptedTurn({ fail: new ContextFullError("context_full") }));
    const { result } = bench.mount();
    await settle();
    await act(() => result.current.loadSession("s"));
    await act(() => result.current.sendMessage("Summarise the whole manual"));
    expect([CONTEXT_FULL_SHORTENING, notice]).toContain(result.current.notice);
    await vi.waitFor(() => expect(result.current.notice).toBe(notice));
    expect(result.current.error).toBeNull();
    const requests = bench.model.requests.filter((r) => r.body.messages[0].content === CONDENSE_SYSTEM);
    expect(requests.length).toBe(summary === null ? 0 : 1);
  });

  it("without a signed-in user is refused before anything is stored", async () => {
    const { result } = bench.mount();
    await settle();
    signOut();
    await act(() => result.current.sendMessage("Anyone there?"));
    expect(result.current.error).toBe("Sign in first.");
    expect(bench.rows("SELECT id FROM chat_sessions")).toEqual([]);
    expect(bench.turnCalls()).toHaveLength(0);
  });
});
