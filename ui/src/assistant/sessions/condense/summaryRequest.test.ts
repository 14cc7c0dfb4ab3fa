import { describe, expect, it } from "vitest";

import { historyWithSummary } from "./summaryRows";
import { summaryMessageText, summaryUserText } from "./summaryRequest";

const said = (role: "user" | "assistant", content: string) => ({ role, content });

describe("the summary request", () => {
  it("lists the messages after an opening line, without an earlier summary", () => {
    expect(summaryUserText([said("user", "Stage drifts 3 µm"), said("assistant", "Check the encoder.")], null)).toBe(
      "Messages to summarize:\n\n[user] Stage drifts 3 µm\n\n[assistant] Check the encoder.\n\nReturn the summary paragraph.",
    );
  });

  it("merges into an earlier summary", () => {
    expect(summaryUserText([said("user", "And the chiller?")], "The stage drift was traced to the encoder.")).toBe(
      "Prior summary of even-earlier messages:\nThe stage drift was traced to the encoder.\n\nNew messages to merge:\n\n[user] And the chiller?\n\nReturn a single updated summary paragraph covering everything above.",
    );
  });

  it("writes a tool message's digests and errors on a second line, each cut to 600", () => {
    const text = summaryMessageText({
      role: "tool_result",
      content: "Searched the knowledge base",
      toolResults: [
        { toolName: "search_kb", success: true, data: { api_digest: "d".repeat(700) } },
        { toolName: "read_workspace_file", success: false, error: "No such file" },
        { toolName: "pin_result", success: false },
      ],
    });
    expect(text).toBe(`[tool_result] Searched the knowledge base\nresults: ${"d".repeat(599)}… | error: No such file | error: unknown error`);
  });

  it("digests a stored answer that lost its digest from its data", () => {
    const text = summaryMessageText({ role: "tool_result", content: "Listed", toolResults: [{ toolName: "list_workspace_files", success: true, data: [1, 2, 3] }] });
    expect(text.split("\n")[1]).toMatch(/^results: .+/);
  });
});

describe("the history a turn is given", () => {
  const messages = ["a", "b", "c", "d"].map((id) => ({ id, role: "user" as const, content: id, timestamp: "2026-01-01T00:00:00.000Z" }));

  it("begins with the summary and goes on after its point", () => {
    const history = historyWithSummary(messages, { upToMessageId: "b", text: "A and B." });
    expect(history.map((m) => m.content)).toEqual(["[Earlier in this conversation: A and B.]", "c", "d"]);
    expect(history[0]!.role).toBe("user");
  });

  it("ignores a summary whose point is not among the messages", () => {
    expect(historyWithSummary(messages, { upToMessageId: "gone", text: "x" }).map((m) => m.id)).toEqual(["a", "b", "c", "d"]);
  });
});
