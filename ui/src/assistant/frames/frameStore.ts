// A conversation's frame in its chat session row. Reading is tolerant, since
// rows arrive from other computers; a write says whether the row was there,
// and tells the views.
import { nowIso, parseTimestamp, rawQuery } from "../../foundation/data";
import { PAGE_EVENTS, sendPageEvent } from "../../foundation/shell/page/pageEvents";
import { FRAME_DEPTHS, type DesignFrame, type ExplainFrame, type Frame, type FrameCriterion, type FrameDepth, type FrameOption } from "./frameTypes";

const isRecord = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);
const text = (v: unknown): string => (typeof v === "string" ? v : "");
const records = (v: unknown): Record<string, unknown>[] => (Array.isArray(v) ? v.filter(isRecord) : []);
const texts = (v: unknown): string[] => (Array.isArray(v) ? v.filter((t): t is string => typeof t === "string") : []);

function optionOf(o: Record<string, unknown>): FrameOption {
  return { name: text(o.name), description: text(o.description), ...(o.do_nothing === true ? { do_nothing: true as const } : {}) };
}

const criterionOf = (c: Record<string, unknown>): FrameCriterion => ({
  name: text(c.name),
  weight: typeof c.weight === "number" && Number.isFinite(c.weight) ? c.weight : 0,
});

/** The stored value as a frame; empty or unreadable text is no frame. */
export function parseFrame(value: unknown): Frame | null {
  let o: unknown = value;
  if (typeof value === "string") {
    if (value.trim() === "") return null;
    try {
      o = JSON.parse(value);
    } catch {
      return null;
    }
  }
  if (!isRecord(o)) return null;
  const common = { case_id: typeof o.case_id === "string" ? o.case_id : null, framed_at: text(o.framed_at) };
  if (o.mode === "design") {
    const frame: DesignFrame = {
      mode: "design",
      ...common,
      question: text(o.question),
      options: records(o.options).map(optionOf),
      constraints: texts(o.constraints),
      criteria: records(o.criteria).map(criterionOf),
      knowledge_needs: texts(o.knowledge_needs),
    };
    return frame;
  }
  if (o.mode === "explain") {
    const depth = (FRAME_DEPTHS as readonly string[]).includes(text(o.depth)) ? (o.depth as FrameDepth) : "working";
    const frame: ExplainFrame = {
      mode: "explain",
      ...common,
      topic: text(o.topic),
      audience: text(o.audience),
      depth,
      assumes: text(o.assumes),
      decision: text(o.decision),
    };
    return frame;
  }
  return null;
}

export async function readFrame(sessionId: string): Promise<Frame | null> {
  const rows = await rawQuery("SELECT frame FROM chat_sessions WHERE id = ?", [sessionId]);
  return parseFrame(rows[0]?.[0]);
}

/** Stores the frame, or none; false when the session row does not exist. */
export async function saveFrame(sessionId: string, frame: Frame | null): Promise<boolean> {
  const rows = await rawQuery("UPDATE chat_sessions SET frame = ?, updated_at = ? WHERE id = ? RETURNING id", [
    frame ? JSON.stringify(frame) : "",
    nowIso(),
    sessionId,
  ]);
  if (rows.length === 0) return false;
  sendPageEvent(PAGE_EVENTS.frameChanged, { sessionId });
  return true;
}

/** Clears a frame made at or after `since` (an edited earlier message takes it back). */
export async function clearFrameSince(sessionId: string, since: string): Promise<boolean> {
  const frame = await readFrame(sessionId);
  const framedAt = parseTimestamp(frame?.framed_at);
  const from = parseTimestamp(since);
  if (!frame || !framedAt || !from || framedAt.getTime() < from.getTime()) return false;
  return saveFrame(sessionId, null);
}
