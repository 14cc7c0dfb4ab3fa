// Model requests in the chat-completions form, and the own model's budgets.
import { describe, expect, it } from "vitest";

import type { ModelRequest } from "../types";
import { ownModelAnswerBudget, ownModelPromptBudget } from "./budgets";
import { toChatCompletionsBody } from "./chatCompletionsBody";
import type { OwnModelProfile } from "./ownModelConfig";
import { withoutToolsWhereNeeded } from "./streamOwnModel";
import { DEFAULT_FAKE_CONFIG } from "../testing/fakeOwnModel";
import { TOOL_LESS_NOTE } from "./texts";

const profile: OwnModelProfile = { model: "qwen3-32b", vision: false, maxTokensField: "max_tokens", contextWindow: 32768 };
const TOOL = { name: "search_knowledge", description: "Search.", input_schema: { type: "object" } };

const request = (over: Partial<ModelRequest>): ModelRequest => ({
  purpose: "chat",
  class: "standard",
  system: "You help engineers.",
  messages: [],
  maxTokens: 2000,
  requestId: "r1",
  ...over,
});

const PNG = { type: "base64" as const, media_type: "image/png", data: "iVBORw0KGgo=" };
const LONG = { rows: "x".repeat(2500) };
const CUT = JSON.stringify(LONG).slice(0, 2000) + "... [cut: too long to send]";

describe("toChatCompletionsBody", () => {
  it.each<[string, Partial<ModelRequest>, Partial<OwnModelProfile>, number | undefined, Record<string, unknown>]>([
    [
      "system blocks joined by a blank line, empty ones skipped",
      { system: [{ type: "text", text: "Part one." }, { type: "text", text: "" }, { type: "text", text: "Part two.", cache_control: { type: "ephemeral" } }] },
      {},
      undefined,
      { messages: [{ role: "system", content: "Part one.\n\nPart two." }] },
    ],
    [
      "no system message when the system is empty",
      { system: "", messages: [{ role: "user", content: "Hi" }] },
      {},
      undefined,
      { messages: [{ role: "user", content: "Hi" }] },
    ],
    [
      "assistant tool calls with their arguments as JSON text",
      {
        system: "",
        messages: [
          {
            role: "assistant",
            content: [
              { type: "text", text: "Let me look." },
              { type: "text", text: "Searching." },
              { type: "tool_use", id: "t1", name: "search_knowledge", input: { query: "leak" } },
              { type: "tool_use", id: "t2", name: "list_cases" },
            ],
          },
          { role: "assistant", content: [{ type: "tool_use", id: "t3", name: "list_cases", input: {} }] },
        ],
      },
      {},
      undefined,
      {
        messages: [
          {
            role: "assistant",
            content: "Let me look.\nSearching.",
            tool_calls: [
              { id: "t1", type: "function", function: { name: "search_knowledge", arguments: '{"query":"leak"}' } },
              { id: "t2", type: "function", function: { name: "list_cases", arguments: "{}" } },
            ],
          },
          { role: "assistant", content: null, tool_calls: [{ id: "t3", type: "function", function: { name: "list_cases", arguments: "{}" } }] },
        ],
      },
    ],
    [
      "a user message split into tool messages and one user message; a long JSON piece cut",
      {
        system: "",
        messages: [
          {
            role: "user",
            content: [
              { type: "tool_result", tool_use_id: "t1", content: "3 nodes found" },
              { type: "tool_result", tool_use_id: "t2", content: [{ type: "text", text: "Row 1" }, { type: "image", source: PNG }, { type: "document", title: "Manual" }, { type: "other", n: 1 } as never] },
              { type: "tool_result", tool_use_id: "t3", content: LONG },
              { type: "text", text: "And now?" },
              { type: "text", text: "Be brief." },
            ],
          },
        ],
      },
      {},
      undefined,
      {
        messages: [
          { role: "tool", tool_call_id: "t1", content: "3 nodes found" },
          {
            role: "tool",
            tool_call_id: "t2",
            content:
              "Row 1\n[an image (image/png) that this model cannot be shown. Any name for it is in the text beside this.]\n[the document Manual, which this model cannot be shown. Ask for its text if you need it.]\n" +
              '{"type":"other","n":1}',
          },
          { role: "tool", tool_call_id: "t3", content: CUT },
          { role: "user", content: "And now?\nBe brief." },
        ],
      },
    ],
    [
      "images without vision become placeholders, documents always do",
      {
        system: "",
        messages: [
          {
            role: "user",
            content: [
              { type: "image", source: PNG },
              { type: "image", source: { type: "url", url: "https://example.com/a.jpg" } },
              { type: "document", name: "scan.pdf" },
              { type: "document" },
            ],
          },
        ],
      },
      { vision: false },
      undefined,
      {
        messages: [
          {
            role: "user",
            content: [
              "[an image (image/png) that this model cannot be shown. Any name for it is in the text beside this.]",
              "[an image (image) that this model cannot be shown. Any name for it is in the text beside this.]",
              "[the document scan.pdf, which this model cannot be shown. Ask for its text if you need it.]",
              "[a document this model cannot be shown. Ask for its text if you need it.]",
            ].join("\n"),
          },
        ],
      },
    ],
    [
      "images with vision as image parts beside the text",
      {
        system: "",
        messages: [
          { role: "user", content: [{ type: "text", text: "What is this?" }, { type: "image", source: PNG }, { type: "image", source: { type: "url", url: "https://example.com/a.jpg" } }] },
        ],
      },
      { vision: true },
      undefined,
      {
        messages: [
          {
            role: "user",
            content: [
              { type: "text", text: "What is this?" },
              { type: "image_url", image_url: { url: "data:image/png;base64,iVBORw0KGgo=" } },
              { type: "image_url", image_url: { url: "https://example.com/a.jpg" } },
            ],
          },
        ],
      },
    ],
    ["max_tokens", {}, { maxTokensField: "max_tokens" }, 700, { max_tokens: 700 }],
    ["max_completion_tokens", {}, { maxTokensField: "max_completion_tokens" }, 700, { max_completion_tokens: 700 }],
    ["both fields", {}, { maxTokensField: "both" }, undefined, { max_tokens: 2000, max_completion_tokens: 2000 }],
    ["4096 when nothing asks", { maxTokens: undefined as never }, {}, undefined, { max_tokens: 4096 }],
    [
      "tools as functions, and a named tool choice",
      { tools: [TOOL], toolChoice: { type: "tool", name: "search_knowledge" } },
      {},
      undefined,
      {
        tools: [{ type: "function", function: { name: "search_knowledge", description: "Search.", parameters: { type: "object" } } }],
        tool_choice: { type: "function", function: { name: "search_knowledge" } },
      },
    ],
    ["tool choice auto as given", { tools: [TOOL], toolChoice: "auto" }, {}, undefined, { tool_choice: "auto" }],
  ])("%s", (_, over, profileOver, limit, expected) => {
    const body = toChatCompletionsBody(request(over), { ...profile, ...profileOver }, limit);
    expect(body).toMatchObject({ model: "qwen3-32b", stream: true, stream_options: { include_usage: true }, ...expected });
    for (const field of ["max_tokens", "max_completion_tokens"]) {
      if (!(field in expected) && ("max_tokens" in expected || "max_completion_tokens" in expected)) expect(body).not.toHaveProperty(field);
    }
  });

  it("leaves tools and tool choice out when there are no tools", () => {
    const body = toChatCompletionsBody(request({}), profile);
    expect(body).not.toHaveProperty("tools");
    expect(body).not.toHaveProperty("tool_choice");
  });
});

describe("tool-less mode", () => {
  const toolLess = { ...DEFAULT_FAKE_CONFIG, tools: false };

  it.each<[string, Partial<ModelRequest>, unknown]>([
    ["a text system gets the note after a blank line", { system: "Be helpful." }, `Be helpful.\n\n${TOOL_LESS_NOTE}`],
    ["a block list gets it as a further block", { system: [{ type: "text", text: "A" }] }, [{ type: "text", text: "A" }, { type: "text", text: TOOL_LESS_NOTE }]],
  ])("drops the tools and the choice: %s", (_, over, system) => {
    const sent = withoutToolsWhereNeeded(request({ ...over, tools: [TOOL], toolChoice: "auto" }), toolLess);
    expect(sent.system).toEqual(system);
    const body = toChatCompletionsBody(sent, profile);
    expect(body).not.toHaveProperty("tools");
    expect(body).not.toHaveProperty("tool_choice");
  });

  it.each<[string, Partial<ModelRequest>, typeof toolLess]>([
    ["the connection check keeps its tools", { purpose: "check", tools: [TOOL] }, toolLess],
    ["a request without tools is left alone", { tools: [] }, toolLess],
    ["a model with tools keeps them", { tools: [TOOL] }, DEFAULT_FAKE_CONFIG],
  ])("%s", (_, over, config) => {
    const r = request(over);
    expect(withoutToolsWhereNeeded(r, config)).toBe(r);
  });
});

describe("the own model's budgets", () => {
  it.each([
    [12000, 16384, 2048, 14336],
    [12000, null, 4096, 12288],
    [1000, null, 1000, 15384],
    [12000, 0, 4096, 12288],
    [12000, 2000, 512, 1488],
    [300, 32768, 512, 32256],
  ])("asked %i with a window of %s: answer %i, prompt %i", (asked, window, answer, prompt) => {
    expect(ownModelAnswerBudget(asked, window)).toBe(answer);
    expect(ownModelPromptBudget(asked, window)).toBe(prompt);
  });
});
