// A question the assistant did not answer: it stays in the conversation,
// marked with why and where to mend it, and Retry asks the same stored
// question again, once, with what it was sent with.
import { act } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import { ModelCallError, type ChatMessage } from "../chat/turnTypes";
import { isLastQuestion, markUnanswered, UNANSWERED } from "./controller/questionFailures";
import { chatHarnessPerTest, scriptedTurn, settle } from "./testing/chatHarness";

vi.mock("../chat/runChatTurn", () => ({ runChatTurn: vi.fn() }));

const bench = chatHarnessPerTest();
const UNREACHABLE = "Zelt could not reach 127.0.0.1:11434. Is the model's server running, and is the address right?";

const userRows = () => bench.rows("SELECT content FROM chat_messages WHERE role = 'user'");

describe("a question whose answer failed", () => {
  it("stays, marked with the model route's sentence and the way to the model's settings; Retry asks it once and the mark goes", async () => {
    bench.turns(scriptedTurn({ fail: new ModelCallError(UNREACHABLE) }), scriptedTurn({ steps: [{ text: "Below 60 C." }] }));
    const { result } = bench.mount();
    await settle();
    await act(() => result.current.sendMessage("What limits the bearing?", [{ type: "kb-node", id: "n1", title: "Bearing" }]));

    const [question] = result.current.messages;
    expect(result.current.messages).toHaveLength(1);
    expect(question!.failure).toEqual({ text: UNREACHABLE, modelSettings: true, mentions: [{ type: "kb-node", id: "n1", title: "Bearing" }] });
    expect(result.current.error).toBeNull();
    expect(userRows()).toEqual([{ content: "What limits the bearing?" }]);

    // Two clicks in the same instant ask once.
    await act(() => Promise.all([result.current.retryQuestion(question!.id), result.current.retryQuestion(question!.id)]));
    expect(bench.turnCalls()).toHaveLength(2);
    const [text, , history, , , , mentions] = bench.turnCalls()[1]!;
    expect(text).toBe("What limits the bearing?");
    expect(history.map((m) => [m.id, m.content])).toEqual([[question!.id, "What limits the bearing?"]]);
    expect(mentions).toEqual([{ type: "kb-node", id: "n1", title: "Bearing" }]);

    expect(result.current.messages.map((m) => [m.role, m.content, m.failure ?? null])).toEqual([
      ["user", "What limits the bearing?", null],
      ["assistant", "Below 60 C.", null],
    ]);
    expect(userRows()).toEqual([{ content: "What limits the bearing?" }]);
    // Nothing left to retry: a third click asks nothing.
    await act(() => result.current.retryQuestion(question!.id));
    expect(bench.turnCalls()).toHaveLength(2);
  });

  it("asked again, leaves no trace of the broken answer, in the view or in storage", async () => {
    bench.turns(
      scriptedTurn({ steps: [{ text: "Half an" }], fail: new Error("the model server closed the connection") }),
      scriptedTurn({ steps: [{ text: "The whole answer." }] }),
    );
    const { result } = bench.mount();
    await settle();
    await act(() => result.current.sendMessage("Why is the RF reflected power high?"));
    expect(result.current.messages.map((m) => m.content)).toEqual(["Why is the RF reflected power high?", "Half an"]);
    expect(result.current.messages[0]!.failure).toEqual({ text: "the model server closed the connection", modelSettings: false });

    await act(() => result.current.retryQuestion(result.current.messages[0]!.id));
    expect(bench.turnCalls()[1]![2].map((m) => m.content)).toEqual(["Why is the RF reflected power high?"]);
    expect(result.current.messages.map((m) => m.content)).toEqual(["Why is the RF reflected power high?", "The whole answer."]);
    expect(bench.rows("SELECT role, content FROM chat_messages ORDER BY created_at, rowid")).toEqual([
      { role: "user", content: "Why is the RF reflected power high?" },
      { role: "assistant", content: "The whole answer." },
    ]);
  });

  it("that fails again keeps its one copy, marked again", async () => {
    bench.turns(scriptedTurn({ fail: new ModelCallError(UNREACHABLE) }), scriptedTurn({ fail: new ModelCallError(UNREACHABLE) }));
    const { result } = bench.mount();
    await settle();
    await act(() => result.current.sendMessage("Is the chiller on?"));
    await act(() => result.current.retryQuestion(result.current.messages[0]!.id));
    expect(result.current.messages.map((m) => [m.content, m.failure?.text])).toEqual([["Is the chiller on?", UNREACHABLE]]);
    expect(userRows()).toEqual([{ content: "Is the chiller on?" }]);
  });
});

describe("a stored conversation", () => {
  it("shows its unanswered questions marked; only the last is asked again where it stands", async () => {
    const ids = bench.storeSession("s", [
      { role: "user", content: "First, unanswered" },
      { role: "user", content: "Second, answered" },
      { role: "assistant", content: "Here it is." },
      { role: "user", content: "Third, unanswered" },
    ]);
    bench.turns(scriptedTurn({ steps: [{ text: "Now answered." }] }));
    const { result } = bench.mount();
    await settle();
    await act(() => result.current.loadSession("s"));
    expect(result.current.messages.map((m) => [m.content, m.failure ?? null])).toEqual([
      ["First, unanswered", UNANSWERED],
      ["Second, answered", null],
      ["Here it is.", null],
      ["Third, unanswered", UNANSWERED],
    ]);

    await act(() => result.current.retryQuestion(ids[0]!));
    expect(bench.turnCalls()).toHaveLength(0);
    await act(() => result.current.retryQuestion(ids[3]!));
    expect(bench.turnCalls()[0]![2].map((m) => m.content)).toEqual(["First, unanswered", "Second, answered", "Here it is.", "Third, unanswered"]);
    expect(result.current.messages.map((m) => m.content).slice(-2)).toEqual(["Third, unanswered", "Now answered."]);
    expect(userRows()).toHaveLength(3);
  });
});

describe("the marks by place", () => {
  const m = (role: ChatMessage["role"], content: string): ChatMessage => ({ id: content, role, content, timestamp: "2026-03-02T09:00:00Z" });
  it.each([
    ["an answered question", [m("user", "q"), m("assistant", "a")], [false, false], false],
    ["a question followed by a question", [m("user", "q1"), m("user", "q2"), m("assistant", "a")], [true, false, false], false],
    ["a last question", [m("user", "q"), m("tool_result", "t"), m("assistant", "a"), m("user", "q2")], [false, false, false, true], false],
    ["a last question still being answered", [m("user", "q")], [false], true],
  ])("%s", (_case, messages, marked, answering) => {
    expect(markUnanswered(messages, answering).map((x) => Boolean(x.failure))).toEqual(marked);
  });

  it("tells the conversation's last question", () => {
    const messages = [m("user", "q1"), m("assistant", "a"), m("user", "q2"), m("tool_result", "t")];
    expect([0, 1, 2, 3].map((i) => isLastQuestion(messages, i))).toEqual([false, false, true, false]);
  });
});
