// The retrieval gate every gated tool passes first. Without a case it only
// marks that a search ran. Inside an active case without a valid mechanism map
// it refuses, except for a plain lookup (logged on the case) and a few
// searches a frame made in this case carries (logged, and counted one at a
// time per case, so two searches at once cannot both take the last slot).
import { serializeByKey } from "../../foundation/async/serializeByKey";
import { parseTimestamp } from "../../foundation/data";
import { collapse, cut, textOf } from "../../knowledge/text";
import { resolveGateCase } from "../cases";
import { readFrame } from "../frames/frameStore";
import { frameNoun, frameToolOf } from "../frames/frameTypes";
import type { ToolArguments, ToolContext } from "../tools/types";
import { appendGateLog, readGateLog, type GateLogEntry } from "./gateLog";
import { isGatedSearch } from "./gatedTools";
import {
  FRAME_EXCEPTION,
  FULL_LOG_REFUSAL,
  LOOKUP_EXCEPTION,
  LOOKUP_NOTE_FROM,
  MAX_FRAMED_SEARCHES,
  frameSpentRefusal,
  lookupNote,
} from "./gateTexts";
import { caseGate } from "./mechanismGate";
import { markPreCaseRetrieval } from "./preCaseMark";

export const GATE_TEXT_LIMIT = 200;

export interface GateAnswer {
  refusal: string | null;
  note?: string;
}

const PASS: GateAnswer = { refusal: null };

const gateArgument = (value: unknown): string => cut(collapse(textOf(value)), GATE_TEXT_LIMIT);

const isAfter = (at: string, since: string | null): boolean => {
  const a = parseTimestamp(at);
  const s = parseTimestamp(since);
  return !s || (!!a && a.getTime() > s.getTime());
};

/** Whether `at` lies before `since`; an entry whose time does not read counts as not before. */
const isBefore = (at: string, since: string): boolean => {
  const a = parseTimestamp(at);
  const s = parseTimestamp(since);
  return !!a && !!s && a.getTime() < s.getTime();
};

/** The lookups logged after the map was made; all of them without a map. */
const lookupsSince = (log: readonly GateLogEntry[], mappedAt: string | null): number =>
  log.filter((e) => e.kind === "lookup" && isAfter(e.at, mappedAt)).length;

export async function retrievalGate(ctx: ToolContext, tool: string, args: ToolArguments): Promise<GateAnswer> {
  const search = isGatedSearch(tool);
  const lookup = search ? gateArgument(args.lookup) : "";
  const query = search ? gateArgument(args.query) : "";

  const caseId = resolveGateCase(ctx);
  if (!caseId) {
    if (!lookup) markPreCaseRetrieval();
    return PASS;
  }

  const { refusal: gate, mappedAt } = await caseGate(caseId);
  if (!gate) return PASS;

  if (lookup) {
    const { log, appended } = await appendGateLog(caseId, {
      kind: "lookup",
      tool,
      detail: lookup,
      ...(query ? { query } : {}),
      ...(ctx.sessionId ? { session: ctx.sessionId } : {}),
    });
    if (!appended) return { refusal: FULL_LOG_REFUSAL };
    const count = lookupsSince(log, mappedAt);
    return count >= LOOKUP_NOTE_FROM ? { refusal: null, note: lookupNote(count) } : PASS;
  }

  const session = ctx.sessionId;
  const frame = search && session ? await readFrame(session) : null;
  if (session && frame && frame.case_id === caseId) {
    return serializeByKey(`retrieval-gate:${caseId}`, async (): Promise<GateAnswer> => {
      const framed = (await readGateLog(caseId)).filter(
        (e) => e.kind === "framed" && e.session === session && !isBefore(e.at, frame.framed_at),
      );
      if (framed.length >= MAX_FRAMED_SEARCHES) return { refusal: frameSpentRefusal(frameNoun(frame), frameToolOf(frame)) };
      const { appended } = await appendGateLog(caseId, { kind: "framed", tool, detail: query, query, session });
      return appended ? PASS : { refusal: FULL_LOG_REFUSAL };
    });
  }

  return { refusal: search ? [gate, LOOKUP_EXCEPTION, FRAME_EXCEPTION].join(" ") : gate };
}
