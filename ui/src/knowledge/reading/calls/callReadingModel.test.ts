// Reading calls end to end: through the scripted own model (on the database
// the native set-up makes, for the organisation's guide), and through the
// hosted route against a real server on this computer.
import { createServer, type Server, type ServerResponse } from "node:http";
import type { AddressInfo } from "node:net";

import type { Database } from "better-sqlite3";
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it } from "vitest";

import { invalidateReadingGuide } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { resetModelRequestsForTests, runningModelRequestCount, setHostedBaseUrlForTests, setHostedSession } from "../../../model";
import { resetJsonOnlyForTests } from "../../../model/own/jsonOnlySet";
import { fakeOwnModel, type FakeOwnModel } from "../../../model/testing/fakeOwnModel";
import { addMe, insertRow, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { contractGuide } from "../../contract";
import { callReadingModel } from "./callReadingModel";
import { GUIDE_LEAD } from "./guideText";
import { IngestError } from "./ingestError";
import * as S from "./outputSchemas";
import { deepReadSystem, readingPromptFor } from "./readingPrompt";
import * as calls from "./readingCalls";
import type { ReadingAnswer, ReadingRequest } from "./readingRequest";

const UNITS = [{ n: 1, label: "p.1", text: "Error E-417: beam current below 2.0 nA." }];
const PNG = { n: 2, png_base64: "iVBORw0KGgo=" };

let db: Database;
let bridge: FakeBridge;
let model: FakeOwnModel;

const emits = (result: unknown, usage = { prompt: 900, completion: 120 }) => ({
  toolCalls: [{ id: "call_1", name: "emit", arguments: JSON.stringify(result), splitAt: [5] }],
  finishReason: "tool_calls",
  usage,
});
const lastBody = () => model.requests[model.requests.length - 1].body;
const systemSent = () => lastBody().messages[0].content as string;

describe("the own route", () => {
  beforeEach(() => {
    ({ db, bridge } = installSqlBridge());
    addMe(db);
    signIn();
    invalidateReadingGuide();
    resetModelRequestsForTests();
    resetJsonOnlyForTests();
    model = fakeOwnModel(bridge, { config: { base_url: "http://127.0.0.1:8000/v1", vision: true } });
    useSettingsStore.setState({ useOwnModel: true });
  });
  afterEach(() => {
    useSettingsStore.setState({ useOwnModel: false });
    uninstallFakeBridge();
    signOut();
    expect(runningModelRequestCount()).toBe(0);
  });

  it("gives the forced emit call's arguments back as the result, with the usage and no cost", async () => {
    const found = { sections: [{ title: "Troubleshooting", page_start: 1, page_end: 1, kind: "troubleshooting" }], notable: [], question_candidates: [], stubs: [] };
    model.answer(emits(found));
    const answer = await callReadingModel({ mode: "skim_window", document_id: "doc-1", doc_kind: "service manual", page_count: 1, units: UNITS });
    expect(answer).toEqual({ result: found, usage: { model: "scripted-model", input_tokens: 900, output_tokens: 120, cost_usd: 0 } });
    expect(lastBody()).toMatchObject({
      model: "scripted-model",
      messages: [{ role: "system" }, { role: "user", content: "[p.1]\nError E-417: beam current below 2.0 nA." }],
      tools: [{ type: "function", function: { name: "emit", description: "Emit the structured extraction result.", parameters: S.SKIM_WINDOW_SCHEMA } }],
      tool_choice: { type: "function", function: { name: "emit" } },
      max_tokens: 3500,
    });
  });

  const minimal: [string, () => Promise<ReadingAnswer>, ReadingRequest, Record<string, unknown>][] = [
    ["skim window", () => calls.callSkimWindow({ document_id: "d", doc_kind: "manual", page_count: 9, units: UNITS }), { mode: "skim_window", doc_kind: "manual", page_count: 9, units: UNITS }, { sections: [], notable: [], question_candidates: [], stubs: [] }],
    ["skim synthesis", () => calls.callSkimSynthesis({ sections: [] }, "d"), { mode: "skim_synthesize", payload: { sections: [] } }, { identity: {}, equipment_key: "acme-bw300", skim_summary: "A manual.", clarify_questions: [], entity_stubs: [] }],
    ["index merge", () => calls.callIndexMerge({ document_id: "d", current_index_md: "", pinned_sections: [], additions_md: "- E-417", machine_name: "BW-300" }), { mode: "index_merge", payload: { current_index_md: "", pinned_sections: [], additions_md: "- E-417", machine_name: "BW-300" } }, { index_md: "# BW-300" }],
    ["merge review", () => calls.callMergeReview([{ a: "n1", b: "n2" }]), { mode: "consolidate", payload: { kind: "merge_review", pairs: [{ a: "n1", b: "n2" }] } }, { decisions: [] }],
    ["link proposal", () => calls.callLinkProposal([{ id: "n1" }], [{ id: "n2" }]), { mode: "consolidate", payload: { kind: "link_propose", focus: [{ id: "n1" }], candidates: [{ id: "n2" }] } }, { links: [] }],
    ["node filing", () => calls.callNodeFiling({ document_id: "d", slots: [{ id: "s1" }], nodes: [{ id: "n1" }] }), { mode: "consolidate", payload: { kind: "node_filing", slots: [{ id: "s1" }], nodes: [{ id: "n1" }] } }, { assignments: [] }],
    ["spine patch", () => calls.callSpinePatch({ kind: "other", slots: [], unfiled: 3 }), { mode: "consolidate", payload: { kind: "spine_patch", slots: [], unfiled: 3 } }, { ops: [], summaries: [] }],
  ];
  it.each(minimal)("%s sends its exact request", async (_, call, same, result) => {
    model.answer(emits(result));
    const prompt = readingPromptFor(same);
    expect((await call()).result).toEqual(result);
    expect(lastBody()).toMatchObject({
      messages: [{ role: "system", content: prompt.system }, { role: "user", content: prompt.user }],
      tools: [{ function: { name: "emit", parameters: prompt.schema } }],
      max_tokens: prompt.maxTokens,
    });
  });

  it("the deep read always carries the contract guide, and only the context it is given", async () => {
    model.answer(emits({ nodes: [], links: [] }));
    await calls.callDeepRead({ document_id: "d", units: UNITS, context: { section_title: "Errors", identity: { model: "BW-300" }, scope: "", anchors: [], taught_context: undefined } });
    expect(systemSent()).toBe(deepReadSystem({ section_title: "Errors", identity: { model: "BW-300" }, contract_guide: contractGuide() }));
    expect(lastBody().max_tokens).toBe(12000);
  });

  it("appends the organisation's guide text for the call", async () => {
    insertRow(db, "workflow_profiles", {
      id: "p-org",
      org_id: ME,
      scope: "org",
      name: "Org",
      profile_json: { reading_guide: { reading: "Read safety first.", filing: "File under the chamber.", indexing: "  Keep error codes.  " } },
      is_active: 1,
    });
    model.answer(emits({ index_md: "# BW-300" }), emits({ assignments: [] }));
    await calls.callIndexMerge({ current_index_md: "", pinned_sections: [], additions_md: "x" });
    expect(systemSent().endsWith("\n\n" + GUIDE_LEAD + "\nKeep error codes.")).toBe(true);
    await calls.callNodeFiling({ slots: [], nodes: [] });
    expect(systemSent().endsWith("\n\n" + GUIDE_LEAD + "\nFile under the chamber.")).toBe(true);
    // Read once for both calls: the data layer keeps it for a minute.
    expect(bridge.callsOf("db_execute")).toHaveLength(1);
  });

  it("drops the images on a route without vision, and counts the units only", async () => {
    model.config = { ...model.config!, vision: false };
    model.answer(emits({ nodes: [], links: [] }));
    await calls.callDeepRead({ units: UNITS, images: [PNG], context: {} });
    expect(lastBody().messages[1].content).toBe("[p.1]\nError E-417: beam current below 2.0 nA.");

    model.config = { ...model.config!, vision: true };
    model.answer(emits({ nodes: [], links: [] }));
    await calls.callDeepRead({ units: UNITS, images: [PNG], context: {} });
    expect(lastBody().messages[1].content).toEqual([
      { type: "image_url", image_url: { url: "data:image/png;base64,iVBORw0KGgo=" } },
      { type: "text", text: "(the image above is page 2)" },
      { type: "text", text: "[p.1]\nError E-417: beam current below 2.0 nA." },
    ]);
  });

  it.each<[string, ReadingRequest, string]>([
    ["an unknown consolidation kind", { mode: "consolidate", payload: { kind: "rename_all" } }, "Unknown consolidation kind: rename_all"],
    ["an unknown mode", { mode: "summarise" as never }, "Unknown reading mode: summarise"],
  ])("%s fails before anything is sent", async (_, request, message) => {
    const e = await callReadingModel(request).catch((x) => x);
    expect(e).toBeInstanceOf(IngestError);
    expect([e.code, e.message, e.status]).toEqual(["invalid_request", message, 400]);
    expect(model.streamCount).toBe(0);
  });

  it.each<[string, number, number]>([
    ["a refusal with 529 is passed on as 502", 529, 502],
    ["a refusal with 404 is passed on as 400", 404, 400],
  ])("%s", async (_, refused, status) => {
    model.answer({ end: { kind: "refused", status: refused, host: "127.0.0.1:8000", cause: null } });
    const e = await calls.callMergeReview([]).catch((x) => x);
    expect([e.name, e.code, e.status]).toEqual(["IngestError", "own_server", status]);
  });

  it("a dropped connection is a network failure with the own route's sentence", async () => {
    model.answer({ end: { kind: "failed", message: "The connection to your own model failed." } });
    const e = await calls.callMergeReview([]).catch((x) => x);
    expect([e.code, e.status, e.message]).toEqual([
      "network",
      0,
      "Could not read with your own model (The connection to your own model failed.). Check the connection in Settings, under AI, and retry.",
    ]);
  });
});

describe("the hosted route", () => {
  let server: Server;
  let base = "";
  let answer: (res: ServerResponse) => void = (res) => res.end();
  const bodies: any[] = [];

  beforeAll(async () => {
    server = createServer((req, res) => {
      const parts: Buffer[] = [];
      req.on("data", (p: Buffer) => parts.push(p));
      req.on("end", () => {
        bodies.push(JSON.parse(Buffer.concat(parts).toString("utf8")));
        answer(res);
      });
    });
    await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
    base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
  });
  afterAll(() => new Promise<void>((resolve) => server.close(() => resolve())));

  beforeEach(() => {
    bodies.length = 0;
    resetModelRequestsForTests();
    setHostedBaseUrlForTests(base);
    setHostedSession({ token: async () => "session-token-for-tests" });
  });
  afterEach(() => {
    setHostedBaseUrlForTests(null);
    setHostedSession(null);
    expect(runningModelRequestCount()).toBe(0);
  });

  it("sends the request to the reading service and keeps its cost", async () => {
    answer = (res) => res.end(JSON.stringify({ result: { decisions: [] }, usage: { input_tokens: 50, output_tokens: 5, cost_usd: 0.0021, model: "claude-sonnet-5" } }));
    expect(await calls.callMergeReview([{ a: "n1", b: "n2" }])).toEqual({
      result: { decisions: [] },
      usage: { model: "claude-sonnet-5", input_tokens: 50, output_tokens: 5, cost_usd: 0.0021 },
    });
    expect(bodies[0]).toMatchObject({ purpose: "consolidate.merge_review", class: "standard", tool: { name: "emit", schema: S.MERGE_REVIEW_SCHEMA }, max_tokens: 1500, pages: 1 });
  });

  it.each<[string, () => void, [string, string, number]]>([
    ["its account refusing", () => (answer = (res) => res.writeHead(401).end(JSON.stringify({ error: "bad_token", message: "Your session has ended." }))), ["session_ended", "Your session has ended.", 401]],
    ["a refusal with a code", () => (answer = (res) => res.writeHead(429).end(JSON.stringify({ error: "rate_limited", message: "Slow down." }))), ["rate_limited", "Slow down.", 429]],
    ["a dropped connection", () => (answer = (res) => res.destroy()), ["network", "Could not reach the reading service (connection dropped mid-read). Retry with a smaller page range. [fetch failed]", 0]],
  ])("%s", async (_, arrange, [code, message, status]) => {
    arrange();
    const e = await calls.callSkimWindow({ units: UNITS }).catch((x) => x);
    expect(e).toBeInstanceOf(IngestError);
    expect([e.code, e.message, e.status]).toEqual([code, message, status]);
  });
});
