// Structured answers on the own route: taking the answer apart, the repair
// round, and the move to JSON mode for a server that refuses forced tools.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installFakeBridge, uninstallFakeBridge } from "../../foundation/native/fakeBridge";
import type { CompletionAnswer, CompletionToolCall } from "../own/completeOwnModelOnce";
import { resetJsonOnlyForTests } from "../own/jsonOnlySet";
import type { OwnModelProfile } from "../own/ownModelConfig";
import { OwnServerProvider } from "../own/OwnServerProvider";
import { resetModelRequestsForTests, runningModelRequestCount } from "../registry";
import { fakeOwnModel, type FakeOwnModel } from "../testing/fakeOwnModel";
import type { StructuredRequest } from "../types";
import { completeStructured, JSON_MODE_INSTRUCTION, type StructuredMode } from "./completeStructured";
import { OwnServerRefusal, StructuredOutputError } from "./errors";

const SCHEMA = {
  type: "object",
  required: ["title", "severity"],
  properties: { title: { type: "string" }, severity: { enum: ["low", "high"] } },
};
const request: StructuredRequest = {
  purpose: "read.skim",
  class: "fast",
  system: "Read the page.",
  messages: [{ role: "user", content: "Page 1: the chamber leaks." }],
  tool: { name: "emit", description: "Give the result.", schema: SCHEMA },
  maxTokens: 1500,
  pages: 1,
};
const profile: OwnModelProfile = { model: "local-model", vision: false, maxTokensField: "max_tokens", contextWindow: 32768 };
const GOOD = { title: "Leak", severity: "high" };

const answer = (message: CompletionAnswer["choices"][0]["message"], finish = "stop", usage = { prompt_tokens: 100, completion_tokens: 20 }): CompletionAnswer => ({
  choices: [{ finish_reason: finish, message }],
  usage,
});
const call = (name: string, args: unknown): CompletionToolCall => ({ function: { name, arguments: args } });

function scripted(...answers: CompletionAnswer[]) {
  const bodies: Record<string, any>[] = [];
  const sender = async (body: Record<string, unknown>) => {
    bodies.push(body);
    const next = answers.shift();
    if (!next) throw new Error("no answer left");
    return next;
  };
  return { bodies, sender };
}

async function failure(mode: StructuredMode, ...answers: CompletionAnswer[]) {
  const { sender } = scripted(...answers);
  return completeStructured(request, { profile, mode, sender, repairs: 0 }).then(
    () => null,
    (e: StructuredOutputError) => e,
  );
}

describe("taking a structured answer apart", () => {
  it("accepts, in JSON mode, a think block followed by a json code fence", async () => {
    const { bodies, sender } = scripted(answer({ content: '<think>The page says high.</think>\n```json\n{"title": "Leak", "severity": "high"}\n```' }));
    const result = await completeStructured(request, { profile, mode: "json", sender });
    expect(result).toEqual({ value: GOOD, usage: { inputTokens: 100, outputTokens: 20 }, model: "local-model" });
    expect(bodies[0].response_format).toEqual({ type: "json_object" });
    expect(bodies[0].tools).toBeUndefined();
    expect(bodies[0].messages[0]).toEqual({
      role: "system",
      content: `Read the page.\n\n${JSON_MODE_INSTRUCTION}\n${JSON.stringify(SCHEMA)}`,
    });
  });

  it("forces the one tool in tool mode and takes the call named like it", async () => {
    const { bodies, sender } = scripted(answer({ content: "", tool_calls: [call("other", "{}"), call("emit", JSON.stringify(GOOD))] }));
    expect((await completeStructured(request, { profile, mode: "tool", sender })).value).toEqual(GOOD);
    expect(bodies[0].tool_choice).toEqual({ type: "function", function: { name: "emit" } });
    expect(bodies[0].tools).toEqual([{ type: "function", function: { name: "emit", description: "Give the result.", parameters: SCHEMA } }]);
    expect(bodies[0].response_format).toBeUndefined();
  });

  it.each<[string, StructuredMode, CompletionAnswer["choices"][0]["message"], string[]]>([
    ["prose instead of calling", "tool", { content: "The title is Leak." }, ["the model answered in prose instead of calling the emit tool"]],
    ["no arguments", "tool", { content: "", tool_calls: [call("emit", undefined)] }, ["the tool call carried no arguments"]],
    ["arguments not JSON", "tool", { content: "", tool_calls: [call("emit", '{"title": ')] }, ["the tool call arguments were not JSON"]],
    ["arguments not an object", "tool", { content: "", tool_calls: [call("emit", "[1, 2]")] }, ["the output was not a JSON object"]],
    ["schema complaints", "tool", { content: "", tool_calls: [call("emit", { severity: "medium" })] },
      ["$.title is missing", '$.severity should be one of "low", "high", got "medium"']],
    ["no content", "json", { content: "  " }, ["the model gave no content"]],
    ["content not JSON", "json", { content: "Title: Leak" }, ["the content was not one JSON object"]],
    ["content not an object", "json", { content: '"Leak"' }, ["the output was not a JSON object"]],
  ])("%s", async (_, mode, message, complaints) => {
    const e = await failure(mode, answer(message));
    expect(e).toBeInstanceOf(StructuredOutputError);
    expect(e!.complaints).toEqual(complaints);
    expect(e!.message).toBe(`The model's output did not match the schema after 1 attempt: ${complaints.join("; ")}`);
  });

  it("repairs once with the exact message, adds up the usage, and fails after 2 attempts", async () => {
    const bad = answer({ content: "", tool_calls: [call("emit", '{"title":"Leak"}')] });
    const { bodies, sender } = scripted(bad, answer({ content: "", tool_calls: [call("emit", JSON.stringify(GOOD))] }, "stop", { prompt_tokens: 150, completion_tokens: 25 }));
    const result = await completeStructured(request, { profile, mode: "tool", sender });
    expect(result).toEqual({ value: GOOD, usage: { inputTokens: 250, outputTokens: 45 }, model: "local-model", repaired: true });
    expect(bodies[1].messages.slice(-2)).toEqual([
      { role: "assistant", content: '{"title":"Leak"}' },
      { role: "user", content: "Your output did not match the required schema: $.severity is missing. Emit the complete, valid result again, with every required field." },
    ]);

    const twice = scripted(bad, bad);
    const e = await completeStructured(request, { profile, mode: "tool", sender: twice.sender }).catch((x) => x);
    expect(e).toBeInstanceOf(StructuredOutputError);
    expect(e.message).toBe("The model's output did not match the schema after 2 attempts: $.severity is missing");
    expect(e.usage).toEqual({ inputTokens: 200, outputTokens: 40 });
  });

  it("echoes a long answer cut to 8000 characters, and an empty one as (no output)", async () => {
    const long = "x".repeat(9000);
    const { bodies, sender } = scripted(answer({ content: long }), answer({ content: " " }), answer({ content: JSON.stringify(GOOD) }));
    await completeStructured(request, { profile, mode: "json", sender, repairs: 2 });
    expect(bodies[1].messages.at(-2)).toEqual({ role: "assistant", content: `${long.slice(0, 8000)}...` });
    expect(bodies[2].messages.at(-2)).toEqual({ role: "assistant", content: "(no output)" });
  });

  it("fails at once on an answer cut off at its length", async () => {
    const { bodies, sender } = scripted(answer({ content: '{"title": "Le' }, "length"));
    const e = await completeStructured(request, { profile, mode: "json", sender }).catch((x) => x);
    expect(e).toBeInstanceOf(StructuredOutputError);
    expect(e.message).toBe("The model's output was cut off at 1500 tokens (output truncated): read a smaller range.");
    expect(e.complaints).toEqual(["output truncated"]);
    expect(bodies).toHaveLength(1);
  });
});

describe("structured calls to the own server", () => {
  let model: FakeOwnModel;
  const provider = new OwnServerProvider();

  beforeEach(() => {
    model = fakeOwnModel(installFakeBridge(), { config: { base_url: "http://127.0.0.1:8000/v1" } });
    resetJsonOnlyForTests();
    resetModelRequestsForTests();
  });
  afterEach(() => uninstallFakeBridge());

  it("answers with the object from a forced tool call", async () => {
    model.answer({ toolCalls: [{ name: "emit", arguments: JSON.stringify(GOOD), splitAt: [6] }], finishReason: "tool_calls", usage: { prompt: 300, completion: 12 } });
    expect(await provider.complete(request)).toEqual({ value: GOOD, usage: { inputTokens: 300, outputTokens: 12 }, model: "scripted-model" });
    expect(model.requests[0].body).toMatchObject({ stream: true, stream_options: { include_usage: true }, tool_choice: { type: "function", function: { name: "emit" } } });
    expect(runningModelRequestCount()).toBe(0);
  });

  it("asks again in JSON mode after a 422 refusal of the forced call, and asks that server so from then on", async () => {
    model.answer(
      { end: { kind: "refused", status: 422, host: "127.0.0.1", cause: null } },
      { text: [JSON.stringify(GOOD)], finishReason: "stop" },
      { text: ['{"title": "Second", "severity": "low"}'], finishReason: "stop" },
    );
    expect((await provider.complete(request)).value).toEqual(GOOD);
    expect((await provider.capabilities()).structured).toBe("json");
    expect((await provider.complete(request)).value).toEqual({ title: "Second", severity: "low" });
    const bodies = model.requests.map((r) => r.body);
    expect(bodies.map((b) => [b.tool_choice !== undefined, b.response_format !== undefined])).toEqual([
      [true, false],
      [false, true],
      [false, true],
    ]);
  });

  it("moves to JSON mode for one call when the model keeps answering in prose, without marking the server", async () => {
    model.answer(
      { text: ["The title is Leak."], finishReason: "stop" },
      { text: ["Still prose."], finishReason: "stop" },
      { text: [JSON.stringify(GOOD)], finishReason: "stop" },
    );
    expect((await provider.complete(request)).value).toEqual(GOOD);
    expect(model.requests.map((r) => r.body.response_format !== undefined)).toEqual([false, false, true]);
    expect((await provider.capabilities()).structured).toBe("tool");
  });

  it("rejects a context-full refusal with its own sentence", async () => {
    model.answer(
      { end: { kind: "refused", status: 400, host: "127.0.0.1", cause: "context_full" } },
    );
    const e = await provider.complete(request).catch((x) => x);
    expect(e).toBeInstanceOf(OwnServerRefusal);
    expect(e.message).toBe("Your model's server refused this request as too large for its context window: read a smaller range.");
    expect(e.status).toBe(400);
  });

  it("uses JSON mode for a model connected without tools, and refuses without a connection", async () => {
    model.config = { ...model.config!, tools: false };
    model.answer({ text: [JSON.stringify(GOOD)], finishReason: "stop" });
    await provider.complete(request);
    expect(model.requests[0].body.response_format).toEqual({ type: "json_object" });
    model.config = null;
    await expect(provider.complete(request)).rejects.toThrow("No model of your own is connected. Connect one in Settings, under AI.");
  });

  it("stops a structured call when its signal fires", async () => {
    model.answer({ text: ["{"], hold: true });
    const abort = new AbortController();
    const pending = provider.complete(request, abort.signal);
    while (model.requests.length === 0) await new Promise((r) => setTimeout(r, 0));
    abort.abort();
    await expect(pending).rejects.toThrow("cancelled");
    expect(model.cancels).toEqual([model.requests[0].requestId]);
    expect(runningModelRequestCount()).toBe(0);
  });
});
