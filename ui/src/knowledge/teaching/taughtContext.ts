// The short "taught context" made from the ledger: what the engineer said,
// newest first, within a fixed size, for every read and answer about a machine.
import { parseTimestamp } from "../../foundation/data";
import { machineScopeKeys } from "../families";
import { collapse, textOf } from "../text";
import { listTeachingEvents, type TeachingEvent } from "./ledger";

export const TAUGHT_CONTEXT_MAX_CHARS = 2000;
const HEADER = "USER-TAUGHT CONTEXT (verified by the machine's engineer; newest first, trust over extracted text):";
const LINE_MAX = 400;
const EVENTS_PER_KEY = 60;
const LABELS: Record<string, string> = {
  answer: "Answered",
  correction: "Corrected",
  dismissal: "Dismissed",
  identity: "Identity",
  scope: "Scope",
  fact: "Verified fact",
  skeleton: "Anatomy",
};

type RenderedEvent = Pick<TeachingEvent, "id" | "kind" | "payload" | "context_version" | "created_at">;

function eventText(payload: TeachingEvent["payload"]): string {
  const [question, answer, before, after, note] = ["question", "answer", "before", "after", "note"].map((k) => textOf(payload[k]));
  if (before && after) return collapse(`${before} -> ${after}`);
  if (question && answer) return collapse(`Q: ${question} A: ${answer}`);
  return collapse(answer || after || note || question);
}

function eventLine(e: RenderedEvent): string | null {
  const text = eventText(e.payload ?? {});
  if (text === "") return null;
  const field = textOf(e.payload?.field).trim();
  const line = `- [v${e.context_version} ${LABELS[e.kind] ?? e.kind}]${field ? ` [fills: ${field}]` : ""} ${text}`;
  return line.length > LINE_MAX ? `${line.slice(0, LINE_MAX - 3)}...` : line;
}

const instant = (e: RenderedEvent) => parseTimestamp(e.created_at)?.getTime() ?? 0;

function newestFirst(a: RenderedEvent, b: RenderedEvent): number {
  return instant(b) - instant(a) || b.context_version - a.context_version || (a.id < b.id ? 1 : a.id > b.id ? -1 : 0);
}

/** The header and the lines that fit, each counted with its line break; "" when no event has text. */
export function renderTaughtContext(events: readonly RenderedEvent[], limit = TAUGHT_CONTEXT_MAX_CHARS): string {
  const lines: string[] = [];
  let size = HEADER.length + 1;
  for (const e of [...events].filter((e) => e.kind !== "dismissal").sort(newestFirst)) {
    const line = eventLine(e);
    // A long line that does not fit is skipped; a shorter later one may still fit.
    if (line === null || size + line.length + 1 > limit) continue;
    lines.push(line);
    size += line.length + 1;
  }
  return lines.length === 0 ? "" : [HEADER, ...lines].join("\n");
}

/** The machine's taught context over its family (its scope keys), and the highest version in it. */
export async function buildTaughtContext(orgId: string, key: string | null | undefined): Promise<{ text: string; version: number }> {
  if (!key) return { text: "", version: 0 };
  const keys = await machineScopeKeys(orgId, key);
  const events = (
    await Promise.all(keys.map((k) => listTeachingEvents(orgId, k, EVENTS_PER_KEY, { excludeDismissals: true })))
  ).flat();
  const version = events.reduce((max, e) => Math.max(max, e.context_version), 0);
  return { text: renderTaughtContext(events), version };
}
