// The chat controller over the real assistant turn and the user's own model,
// scripted over the fake bridge: the stream, the loop, the registry and the
// stored conversation all run.
import { act } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";

import { registerToolHandler, toolSuccess } from "../tools";
import { TITLE_SYSTEM } from "./titles/sessionTitle";
import { chatHarnessPerTest, settle } from "./testing/chatHarness";

const bench = chatHarnessPerTest();

const callOf = (id: string, name: string, args: Record<string, unknown>) => ({ id, name, arguments: JSON.stringify(args) });

describe("a conversation with the user's own model", () => {
  it("streams, calls a tool, waits on a card, runs it once approved and is stored and titled", async () => {
    const searched: unknown[] = [];
    const written: unknown[] = [];
    registerToolHandler("search_kb", (args) => {
      searched.push(args);
      return toolSuccess("search_kb", [{ title: "Turbo pump bearing", content: "Bearing wear raises the noise." }]);
    });
    registerToolHandler("write_workspace_file", (args) => {
      written.push(args);
      return toolSuccess("write_workspace_file", { path: args.path });
    });
    bench.model.answer(
      { toolCalls: [callOf("c1", "search_kb", { query: "turbo pump noise" })], finishReason: "tool_calls", usage: { prompt: 3000, completion: 20 } },
      {
        text: ["The bearing ", "is wearing. ", "I will note it."],
        toolCalls: [callOf("c2", "write_workspace_file", { path: "notes/pump.md", content: "# Pump\nBearing wear." })],
        finishReason: "tool_calls",
        usage: { prompt: 3500, completion: 60 },
      },
      { when: TITLE_SYSTEM, text: ["Turbo pump bearing noise"], finishReason: "stop" },
      { text: ["Written to notes/pump.md."], finishReason: "stop", usage: { prompt: 3800, completion: 10 } },
    );
    const { result } = bench.mount();
    await settle();

    await act(() => result.current.sendMessage("Why is the turbo pump noisy?"));
    expect(searched).toEqual([{ query: "turbo pump noise" }]);
    const card = result.current.messages.find((m) => m.pendingConfirmation)!;
    expect(card.toolCalls![0]!.name).toBe("write_workspace_file");
    expect(result.current.messages.map((m) => m.role)).toEqual(["user", "tool_result", "assistant", "tool_result"]);
    expect(result.current.messages[2]).toMatchObject({ content: "The bearing is wearing. I will note it.", servedBy: "Your own model, scripted-model" });
    expect(result.current.contextFullness).toBeCloseTo(3500 / 57_344, 6);
    await vi.waitFor(() => expect(bench.rows("SELECT title FROM chat_sessions")).toEqual([{ title: "Turbo pump bearing noise" }]));

    await act(() => result.current.confirmTool(card.id, card.toolCalls![0]));
    expect(written).toEqual([{ path: "notes/pump.md", content: "# Pump\nBearing wear." }]);
    expect(result.current.messages.at(-1)).toMatchObject({ role: "assistant", content: "Written to notes/pump.md." });
    const followUp = bench.model.requests.at(-1)!.body.messages.filter((m: { role: string }) => m.role === "user").at(-1);
    expect(String(followUp.content)).toContain('\n\n[System: tool write_workspace_file completed. Result: {"path":"notes/pump.md"} If you have');

    expect(bench.rows("SELECT role, content, model, cost FROM chat_messages ORDER BY created_at, rowid")).toEqual([
      { role: "user", content: "Why is the turbo pump noisy?", model: "own-model", cost: 0 },
      { role: "tool_result", content: "Searching the knowledge base · Done", model: null, cost: 0 },
      { role: "assistant", content: "The bearing is wearing. I will note it.", model: "own-model:scripted-model", cost: 0 },
      { role: "tool_result", content: "Writing · Done", model: null, cost: 0 },
      { role: "assistant", content: "Written to notes/pump.md.", model: "own-model:scripted-model", cost: 0 },
    ]);
  });
});
