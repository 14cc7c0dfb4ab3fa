// The reading calls answered by a scripted own model, each answer taken by
// the call it is meant for (by the call's system text), for the knowledge
// pipeline's tests on the real database.
import type { FakeBridge } from "../../foundation/native/fakeBridge";
import { useSettingsStore } from "../../foundation/stores/settingsStore";
import { invalidateReadingGuide } from "../../foundation/data";
import { resetModelRequestsForTests } from "../../model";
import { resetJsonOnlyForTests } from "../../model/own/jsonOnlySet";
import { fakeOwnModel, type FakeOwnModel, type ScriptedAnswer } from "../../model/testing/fakeOwnModel";
import {
  DEEP_READ_OPENING,
  INDEX_MERGE_TEXT,
  LINK_PROPOSAL_TEXT,
  MERGE_REVIEW_TEXT,
  NODE_FILING_TEXT,
  SKIM_SYNTHESIS_TEXT,
  SKIM_WINDOW_OPENING,
  SPINE_PATCH_TEXT,
} from "../reading/calls/promptTexts";

export type ConsolidationCall = "merge_review" | "link_propose" | "node_filing" | "spine_patch";
export type ScriptedCall = ConsolidationCall | "index_merge" | "skim_window" | "skim_synthesize" | "deep_read";

const SYSTEM_TEXTS: Readonly<Record<ScriptedCall, string>> = {
  merge_review: MERGE_REVIEW_TEXT,
  link_propose: LINK_PROPOSAL_TEXT,
  node_filing: NODE_FILING_TEXT,
  spine_patch: SPINE_PATCH_TEXT,
  index_merge: INDEX_MERGE_TEXT,
  skim_window: SKIM_WINDOW_OPENING,
  skim_synthesize: SKIM_SYNTHESIS_TEXT,
  deep_read: DEEP_READ_OPENING,
};

/** The model emits `result` for the next call of this kind. */
export const emitsFor = (call: ScriptedCall, result: unknown): ScriptedAnswer => ({
  when: SYSTEM_TEXTS[call],
  toolCalls: [{ id: "call_1", name: "emit", arguments: JSON.stringify(result) }],
  finishReason: "tool_calls",
  usage: { prompt: 100, completion: 20 },
});

/** The next call of this kind fails at the server. */
export const failsFor = (call: ScriptedCall, message = "The model server went away"): ScriptedAnswer => ({ when: SYSTEM_TEXTS[call], end: { kind: "reject", message } });

/** The next call of this kind is refused by the server with this HTTP status. */
export const refusedFor = (call: ScriptedCall, status: number): ScriptedAnswer => ({
  when: SYSTEM_TEXTS[call],
  end: { kind: "refused", status, host: "127.0.0.1", cause: null },
});

/** How many calls of this kind were made. */
export const callsOf = (model: FakeOwnModel, call: ScriptedCall): number =>
  model.requests.filter((r) => r.body.messages[0].content.startsWith(SYSTEM_TEXTS[call])).length;

/** The payload each recorded request of this kind sent. */
export function payloadsOf(model: FakeOwnModel, call: ScriptedCall): any[] {
  return model.requests
    .filter((r) => r.body.messages[0].content.startsWith(SYSTEM_TEXTS[call]))
    .map((r) => JSON.parse(r.body.messages[1].content));
}

/** The own route with a scripted model on the test's bridge. */
export function scriptedReadingModel(bridge: FakeBridge): FakeOwnModel {
  invalidateReadingGuide();
  resetModelRequestsForTests();
  resetJsonOnlyForTests();
  useSettingsStore.setState({ useOwnModel: true });
  return fakeOwnModel(bridge, { config: { base_url: "http://127.0.0.1:8000/v1" } });
}

export function endScriptedReadingModel(): void {
  useSettingsStore.setState({ useOwnModel: false });
}
