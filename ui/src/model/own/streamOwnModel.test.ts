// Streamed answers by the own route, through the scripted own model on the
// fake bridge: every ending the native side can give, and stopping by id.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { useSettingsStore } from "../../foundation/stores/settingsStore";
import { setHostedBaseUrlForTests } from "../hosted/hostedService";
import { currentModelProvider, currentProviderKind, modelProviderFor } from "../providers";
import { cancelAllModelRequests, cancelModelRequest, resetModelRequestsForTests, runningModelRequestCount } from "../registry";
import { fakeOwnModel, type FakeOwnModel, type ScriptedAnswer, type ScriptedEnding } from "../testing/fakeOwnModel";
import type { ModelRequest, ModelStreamEvent } from "../types";
import type { RefusalCause } from "./refusalCause";
import { streamOwnModel } from "./streamOwnModel";

let bridge: FakeBridge;
let model: FakeOwnModel;

beforeEach(() => {
  bridge = installFakeBridge();
  model = fakeOwnModel(bridge);
  resetModelRequestsForTests();
});
afterEach(() => {
  uninstallFakeBridge();
  useSettingsStore.setState({ useOwnModel: false });
});

let ids = 0;
const request = (over: Partial<ModelRequest> = {}): ModelRequest => ({
  purpose: "chat",
  class: "standard",
  system: "You help engineers with etch chambers.",
  messages: [{ role: "user", content: "Why does the chamber leak?" }],
  tools: [{ name: "search_knowledge", description: "Search the knowledge base.", input_schema: { type: "object" } }],
  toolChoice: "auto",
  maxTokens: 12000,
  requestId: `own-${++ids}`,
  ...over,
});

async function run(r: ModelRequest = request(), signal?: AbortSignal) {
  const events: ModelStreamEvent[] = [];
  await streamOwnModel(r, (e) => events.push(e), signal);
  return events;
}

const errorsOf = (events: ModelStreamEvent[]) => events.filter((e) => e.type === "error");

describe("an answer with a tool call", () => {
  it("streams the text and the call, and sends the body the native side posts", async () => {
    useSettingsStore.setState({ useOwnModel: true });
    expect(currentProviderKind()).toBe("own_server");
    model.answer({
      text: ["Let me ", "look that up."],
      toolCalls: [{ id: "call_1", name: "search_knowledge", arguments: '{"query":"chamber leak"}', splitAt: [4, 11] }],
      finishReason: "tool_calls",
      usage: { prompt: 900, completion: 40, cached: 512 },
      chunkSize: 13,
    });
    const events: ModelStreamEvent[] = [];
    await currentModelProvider().stream(request(), (e) => events.push(e));
    expect(events).toEqual([
      { type: "text_delta", text: "Let me " },
      { type: "text_delta", text: "look that up." },
      { type: "tool_use_start", id: "call_1", name: "search_knowledge" },
      { type: "tool_use", id: "call_1", name: "search_knowledge", input: { query: "chamber leak" } },
      { type: "end", stop_reason: "tool_use", input_tokens: 388, output_tokens: 40, cache_read_input_tokens: 512, cache_creation_input_tokens: 0 },
    ]);
    const [sent] = model.requests;
    expect(sent.body).toMatchObject({
      model: "scripted-model",
      max_tokens: 2048,
      tool_choice: "auto",
      messages: [
        { role: "system", content: "You help engineers with etch chambers." },
        { role: "user", content: "Why does the chamber leak?" },
      ],
    });
    expect(sent.body.tools).toHaveLength(1);
    expect(runningModelRequestCount()).toBe(0);
  });

  it("sends a tool-less model no tools and tells it so, but not the connection check", async () => {
    model.config = { ...model.config!, tools: false };
    model.answer({ text: ["Hi"], finishReason: "stop" }, { text: ["ok"], finishReason: "stop" });
    await run();
    await run(request({ purpose: "check" }));
    const [chat, check] = model.requests.map((r) => r.body);
    expect(chat.tools).toBeUndefined();
    expect(chat.tool_choice).toBeUndefined();
    expect(chat.messages[0].content).toMatch(/\n\nThis model is connected without tools: /);
    expect(check.tools).toHaveLength(1);
  });

  it("answers by purpose, as the system text shows it", async () => {
    model.answer({ when: "Title this chat", text: ["Leak hunt"], finishReason: "stop" }, { text: ["The answer"], finishReason: "stop" });
    const chat = await run();
    const title = await run(request({ system: "Title this chat in four words." }));
    expect(chat[0]).toEqual({ type: "text_delta", text: "The answer" });
    expect(title[0]).toEqual({ type: "text_delta", text: "Leak hunt" });
  });

  it("keeps a conversation on the route it asked for, where the build has that route", () => {
    setHostedBaseUrlForTests("https://models.zelt.example");
    try {
      expect(modelProviderFor("own_server").kind).toBe("own_server");
      expect(modelProviderFor("zelt_cloud").kind).toBe("zelt_cloud");
      expect(currentProviderKind()).toBe("zelt_cloud");
    } finally {
      setHostedBaseUrlForTests(null);
    }
  });
});

describe("the endings of the own route", () => {
  const refused = (status: number, cause: RefusalCause = null): ScriptedEnding => ({
    kind: "refused",
    status,
    host: "gpu-box.lab",
    cause,
  });

  it.each<[string, ScriptedAnswer, Record<string, unknown>]>([
    ["302", { end: refused(302) }, { status: 302, message: "gpu-box.lab sent the request on to another address, which Zelt does not follow. Use the address it points to directly." }],
    ["401", { end: refused(401) }, { status: 401, message: "gpu-box.lab refused the key for this model." }],
    ["403", { end: refused(403) }, { status: 403, message: "gpu-box.lab refused the key for this model." }],
    ["404", { end: refused(404) }, { message: "gpu-box.lab does not know that model. Check the name against what the server lists." }],
    ["413", { end: refused(413) }, { message: "gpu-box.lab refused the request as too large. The context window may be smaller than Zelt was told." }],
    ["429", { end: refused(429) }, { message: "gpu-box.lab is busy. Try again, or ask whoever runs it about its limits." }],
    ["503", { end: refused(503) }, { message: "gpu-box.lab failed while answering (503)." }],
    ["418", { end: refused(418) }, { status: 418, cause: null, message: "gpu-box.lab refused the request (418)." }],
    ["401 naming the key, none stored", { end: refused(401, "key_refused") }, { message: "gpu-box.lab wants a key for this model. Type it in Settings, under AI." }],
    [
      "403 naming what the key may not use",
      { end: refused(403, "no_access") },
      { message: "gpu-box.lab does not let this key use that model. Ask whoever runs the server for access, or choose another model in Settings, under AI." },
    ],
    [
      "context_full",
      { end: refused(400, "context_full") },
      { status: 400, cause: "context_full", message: "This conversation has outgrown what your model's server can hold. Ask again: Zelt shortens the earlier part of a conversation where it can. If it happens again, start a new chat, or give the model a larger context window on its server." },
    ],
    [
      "no_tools",
      { end: refused(400, "no_tools") },
      { cause: "no_tools", message: "Your model's server refused the tools Zelt sends with every question, so this model can only chat. Check it again in Settings, under AI, and Zelt will connect it for chat only." },
    ],
    ["failed half-way", { text: ["Part"], end: { kind: "failed", message: "Zelt lost the connection to gpu-box.lab in the middle of an answer." } }, { message: "Zelt lost the connection to gpu-box.lab in the middle of an answer." }],
    ["cancelled", { text: ["Part"], end: { kind: "cancelled" } }, { message: "cancelled" }],
    ["the invocation rejecting", { text: ["Part"], end: { kind: "reject", message: "The connection to the page was lost." } }, { message: "The connection to the page was lost." }],
    ["the invocation rejecting with nothing to say", { end: { kind: "reject", message: "" } }, { message: "The connection to your own model failed." }],
  ])("%s gives exactly one error, with the host's sentence", async (_, answer, expected) => {
    model.answer(answer);
    const events = await run();
    const end = answer.end;
    const refusal = end?.kind === "refused" ? { status: end.status, cause: end.cause } : {};
    expect(errorsOf(events)).toEqual([{ type: "error", ...refusal, ...expected }]);
    expect(events.at(-1)?.type).toBe("error");
    expect(runningModelRequestCount()).toBe(0);
  });

  it("says the stored key was refused when the server names the key and one is stored", async () => {
    model.hasKey = true;
    model.answer({ end: refused(401, "key_refused") });
    expect(errorsOf(await run())).toEqual([
      { type: "error", status: 401, cause: "key_refused", message: "gpu-box.lab refused the key for this model." },
    ]);
  });

  it.each<[string, () => void, string]>([
    ["own_model_status failing", () => (model.statusFailure = "IO error: disk"), "Zelt could not read the connection to your own model."],
    ["no configuration", () => (model.config = null), "No model of your own is connected. Connect one in Settings, under AI."],
  ])("%s ends before any stream", async (_, arrange, message) => {
    arrange();
    expect(await run()).toEqual([{ type: "error", message }]);
    expect(model.streamCount).toBe(0);
    expect(runningModelRequestCount()).toBe(0);
  });
});

describe("stopping a request by its id", () => {
  it("ends a request cancelled before it started at once, without a stream", async () => {
    cancelModelRequest("early-1");
    expect(await run(request({ requestId: "early-1" }))).toEqual([{ type: "error", message: "cancelled" }]);
    expect(model.streamCount).toBe(0);
    expect(bridge.callsOf("own_model_status")).toHaveLength(0);
    // The id is used up: a second request under it runs.
    model.answer({ text: ["Again"], finishReason: "stop" });
    expect((await run(request({ requestId: "early-1" })))[0]).toEqual({ type: "text_delta", text: "Again" });
  });

  it("remembers the newest 64 early cancels: the 65th forgets the first", async () => {
    for (let i = 1; i <= 65; i++) cancelModelRequest(`early-${i}`);
    model.answer({ text: ["First runs"], finishReason: "stop" });
    expect((await run(request({ requestId: "early-1" })))[0]).toEqual({ type: "text_delta", text: "First runs" });
    expect(await run(request({ requestId: "early-2" }))).toEqual([{ type: "error", message: "cancelled" }]);
    expect(await run(request({ requestId: "early-65" }))).toEqual([{ type: "error", message: "cancelled" }]);
  });

  it.each<[string, (id: string, abort: AbortController) => void]>([
    ["the caller's signal", (_, abort) => abort.abort()],
    ["cancelModelRequest", (id) => cancelModelRequest(id)],
    ["cancelAllModelRequests", () => cancelAllModelRequests()],
  ])("stops a running stream through %s and tells the native side", async (_, stop) => {
    model.answer({ text: ["Thinking about it"], hold: true });
    const r = request();
    const abort = new AbortController();
    const events: ModelStreamEvent[] = [];
    const done = streamOwnModel(r, (e) => {
      events.push(e);
      if (e.type === "text_delta") stop(r.requestId, abort);
    }, abort.signal);
    await done;
    expect(events).toEqual([
      { type: "text_delta", text: "Thinking about it" },
      { type: "error", message: "cancelled" },
    ]);
    expect(bridge.callsOf("own_model_cancel").map((c) => c.args)).toEqual([{ requestId: r.requestId }]);
    expect(model.cancels).toEqual([r.requestId]);
    expect(runningModelRequestCount()).toBe(0);
  });

  it("ends as cancelled even when the native side never answers the cancel", async () => {
    bridge.on("own_model_cancel", () => Promise.reject("Command own_model_cancel failed"));
    model.answer({ text: ["Stuck"], hold: true });
    const r = request();
    const events: ModelStreamEvent[] = [];
    await streamOwnModel(r, (e) => {
      events.push(e);
      if (e.type === "text_delta") cancelModelRequest(r.requestId);
    });
    expect(events.at(-1)).toEqual({ type: "error", message: "cancelled" });
    expect(runningModelRequestCount()).toBe(0);
  });
});
