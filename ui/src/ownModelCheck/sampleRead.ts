// The check's last step: a skim of two fixed manual pages through the same
// structured call the reading pipeline makes, to see whether the model fills
// the reading schema at all.
import { buildReadingRequest } from "../knowledge/reading/calls/buildReadingRequest";
import { completeOwnModelOnce } from "../model/own/completeOwnModelOnce";
import { profileOfConfig, readOwnModelState, type OwnModelState } from "../model/own/ownModelConfig";
import { wantsJsonMode } from "../model/own/OwnServerProvider";
import { completeStructured, type StructuredMode } from "../model/structured/completeStructured";
import type { StructuredResult } from "../model/types";
import { checkState } from "./checkState";
import { NO_CONNECTION_DETAIL, NO_SECTIONS_DETAIL, SAMPLE_PAGE_1, SAMPLE_PAGE_2, SAMPLE_TOO_SLOW_DETAIL } from "./checkTexts";
import type { SampleReadOutcome } from "./types";

export const SAMPLE_READ_LIMIT_MS = 4 * 60_000;

export const sampleReadRequest = () =>
  buildReadingRequest({
    mode: "skim_window",
    doc_kind: "service manual",
    page_count: 2,
    units: [
      { n: 1, label: "p.1", text: SAMPLE_PAGE_1 },
      { n: 2, label: "p.2", text: SAMPLE_PAGE_2 },
    ],
    images: [],
  });

const messageOf = (failure: unknown): string => (failure instanceof Error ? failure.message : String(failure));

/** The outcome, or undefined when the check was stopped meanwhile. */
export async function checkSampleRead(toolsWork: boolean): Promise<SampleReadOutcome | undefined> {
  const abort = new AbortController();
  let timedOut = false;
  checkState.sampleRead = abort;
  const timer = setTimeout(() => {
    timedOut = true;
    abort.abort();
  }, SAMPLE_READ_LIMIT_MS);
  let figures: SampleReadOutcome["figures"] = "skipped_no_vision";
  try {
    if (checkState.stopRequested) return undefined;
    const state: OwnModelState = await readOwnModelState();
    if (checkState.stopRequested) return undefined;
    const config = state?.config;
    if (!config) return { outcome: "failed", figures, detail: NO_CONNECTION_DETAIL };
    if (config.vision === true) figures = "ok";

    const request = sampleReadRequest();
    const profile = profileOfConfig(config);
    const read = (mode: StructuredMode): Promise<StructuredResult> =>
      completeStructured(request, { profile, mode, sender: (body) => completeOwnModelOnce(body, abort.signal) });
    let result: StructuredResult;
    try {
      result = await read(toolsWork ? "tool" : "json");
    } catch (failure) {
      // A server that will not take the forced call may still answer in bare JSON.
      if (!toolsWork || checkState.stopRequested || timedOut || !wantsJsonMode(failure)) throw failure;
      result = await read("json");
    }
    const sections = result.value.sections;
    return Array.isArray(sections) && sections.length > 0
      ? { outcome: "ok", figures }
      : { outcome: "invalid", figures, detail: NO_SECTIONS_DETAIL };
  } catch (failure) {
    if (checkState.stopRequested) return undefined;
    if (timedOut) return { outcome: "failed", figures, detail: SAMPLE_TOO_SLOW_DETAIL };
    const message = messageOf(failure);
    return { outcome: message.includes("did not match the schema") ? "invalid" : "failed", figures, detail: message };
  } finally {
    clearTimeout(timer);
    if (checkState.sampleRead === abort) checkState.sampleRead = null;
  }
}
