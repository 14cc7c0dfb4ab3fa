// Long conversations shortened with a stored summary: the trigger at 95 %,
// what the next turn is given, the sessions too short to shorten, a failed
// write that keeps the earlier summary, and the wait before a turn on the
// user's own server.
import { act } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import { modelProviderFor } from "../../model";
import { insertRow } from "../../test/fixtures";
import { condenseSession } from "./condense/condenseSession";
import { CONDENSE_SYSTEM } from "./condense/summaryRequest";
import { WAITING_FOR_CONDENSATION } from "./controller/chatTexts";
import { chatHarnessPerTest, scriptedTurn, settle } from "./testing/chatHarness";

vi.mock("../chat/runChatTurn", () => ({ runChatTurn: vi.fn() }));

const bench = chatHarnessPerTest();

const exchange = (n: number) =>
  Array.from({ length: n }, (_, i) => ({ role: i % 2 ? "assistant" : "user", content: i % 2 ? `Answer ${i}` : `Question ${i}` }));

const summaryRows = () => bench.rows("SELECT up_to_message_id, summary_text FROM chat_session_summaries");
const condenseRequests = () => bench.model.requests.filter((r) => r.body.messages[0].content === CONDENSE_SYSTEM);

describe("a conversation at 95 % of its window", () => {
  it("is shortened, and the next turn begins with the summary and the last 10 messages", async () => {
    const ids = bench.storeSession("long", exchange(12));
    bench.model.answer({ when: CONDENSE_SYSTEM, text: ["The user chased a stage drift to its encoder."], finishReason: "stop" });
    bench.turns(scriptedTurn({ steps: [{ text: "Answer 13" }], result: { contextTokens: 13_300, contextWindow: 14_000 } }), scriptedTurn());
    const { result } = bench.mount();
    await settle();
    await act(() => result.current.loadSession("long"));

    await act(() => result.current.sendMessage("Question 12"));
    await vi.waitFor(() => expect(result.current.latestSummary).not.toBeNull());
    expect(result.current.contextFullness).toBe(0.5);
    // 14 messages: the 11th from the end (the fourth) is the cut point.
    expect(summaryRows()).toEqual([{ up_to_message_id: ids[3], summary_text: "The user chased a stage drift to its encoder." }]);
    const [request] = condenseRequests();
    expect(request!.body.max_tokens).toBe(4096);
    expect(request!.body.model).toBe("scripted-model");
    expect(request!.body.messages[1].content).toBe(
      "Messages to summarize:\n\n[user] Question 0\n\n[assistant] Answer 1\n\n[user] Question 2\n\n[assistant] Answer 3\n\nReturn the summary paragraph.",
    );

    await act(() => result.current.sendMessage("Question 14"));
    const history = bench.turnCalls()[1]![2];
    expect(history.map((m) => m.content)).toEqual([
      "[Earlier in this conversation: The user chased a stage drift to its encoder.]",
      ...exchange(12).slice(4).map((m) => m.content),
      "Question 12",
      "Answer 13",
      "Question 14",
    ]);
  });

  it("merges into the earlier summary when one exists", async () => {
    const ids = bench.storeSession("long", exchange(20));
    insertRow(bench.db, "chat_session_summaries", { session_id: "long", up_to_message_id: ids[2], summary_text: "Earlier: a leak." });
    bench.model.answer({ when: CONDENSE_SYSTEM, text: ["Merged."], finishReason: "stop" });
    expect(await condenseSession("long")).toMatchObject({ outcome: "shortened", summary: { upToMessageId: ids[9], text: "Merged." } });
    expect(condenseRequests()[0]!.body.messages[1].content).toMatch(
      /^Prior summary of even-earlier messages:\nEarlier: a leak\.\n\nNew messages to merge:\n\n\[assistant\] Answer 3\n\n.*\[assistant\] Answer 9\n\nReturn a single updated summary paragraph covering everything above\.$/s,
    );
  });
});

describe("shortening", () => {
  it.each([
    ["13 messages are never shortened", 13, null],
    ["a summary at the cut point already", 20, 9],
  ])("%s", async (_case, count, summarisedUpTo) => {
    const ids = bench.storeSession("s", exchange(count));
    if (summarisedUpTo !== null) insertRow(bench.db, "chat_session_summaries", { session_id: "s", up_to_message_id: ids[summarisedUpTo], summary_text: "So far." });
    expect(await condenseSession("s")).toEqual({ outcome: "nothing" });
    expect(condenseRequests()).toHaveLength(0);
  });

  it("runs once per session: a second request shares the running one", async () => {
    bench.storeSession("s", exchange(16));
    bench.model.answer({ when: CONDENSE_SYSTEM, text: ["Once."], finishReason: "stop" });
    const [a, b] = [condenseSession("s"), condenseSession("s")];
    expect(a).toBe(b);
    expect((await a).outcome).toBe("shortened");
    expect(condenseRequests()).toHaveLength(1);
  });

  it("fails on an empty answer and keeps the earlier summary when the new one cannot be written", async () => {
    const ids = bench.storeSession("s", exchange(16));
    insertRow(bench.db, "chat_session_summaries", { session_id: "s", up_to_message_id: ids[1], summary_text: "Kept." });
    bench.model.answer({ when: CONDENSE_SYSTEM, text: ["   "], finishReason: "stop" });
    expect(await condenseSession("s")).toEqual({ outcome: "failed" });

    bench.db.exec("CREATE TRIGGER refuse BEFORE INSERT ON chat_session_summaries BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    bench.model.answer({ when: CONDENSE_SYSTEM, text: ["New."], finishReason: "stop" });
    expect(await condenseSession("s")).toEqual({ outcome: "failed" });
    expect(summaryRows()).toEqual([{ up_to_message_id: ids[1], summary_text: "Kept." }]);
  });

  it("asks for 3,000 answer tokens on the hosted route", async () => {
    bench.storeSession("s", exchange(14));
    const stream = vi.spyOn(modelProviderFor("zelt_cloud"), "stream").mockImplementation(async (_request, onEvent) => {
      onEvent({ type: "text_delta", text: "Hosted summary." });
    });
    expect((await condenseSession("s", "zelt_cloud")).outcome).toBe("shortened");
    expect(stream.mock.calls[0]![0]).toMatchObject({ purpose: "condense", maxTokens: 3000 });
  });
});

describe("a turn on the user's own server", () => {
  it("waits for a running shortening at most 90 seconds, with a notice", async () => {
    bench.storeSession("s", exchange(16));
    bench.model.answer({ when: CONDENSE_SYSTEM, text: ["Slow."], hold: true });
    bench.turns(scriptedTurn());
    const { result } = bench.mount();
    await settle();
    await act(() => result.current.loadSession("s"));
    void condenseSession("s");
    await settle();

    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    let sent!: Promise<void>;
    act(() => void (sent = result.current.sendMessage("Next question")));
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(result.current.notice).toBe(WAITING_FOR_CONDENSATION);
    expect(bench.turnCalls()).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(89_000));
    await act(() => sent);
    expect(bench.turnCalls()).toHaveLength(1);
    expect(result.current.notice).toBeNull();
  });

  it("ends the wait when stopped, and the turn's request with it", async () => {
    bench.storeSession("s", exchange(16));
    bench.model.answer({ when: CONDENSE_SYSTEM, text: ["Slow."], hold: true });
    bench.turns(scriptedTurn({ steps: [{ untilStopped: true }] }));
    const { result } = bench.mount();
    await settle();
    await act(() => result.current.loadSession("s"));
    void condenseSession("s");
    await settle();
    let sent!: Promise<void>;
    act(() => void (sent = result.current.sendMessage("Next question")));
    await settle();
    expect(result.current.notice).toBe(WAITING_FOR_CONDENSATION);
    act(() => result.current.stopStreaming());
    await act(() => sent);
    const [, , , , , , , options] = bench.turnCalls()[0]!;
    expect(options.requestId).toBeTruthy();
    expect(result.current.isLoading).toBe(false);
  });
});
