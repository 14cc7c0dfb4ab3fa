// The digest of any tool without its own: the answer's JSON, shrunk.
import { clip, cutKeepingLines, DIGEST_LIMIT, isRecord } from "./digestText";

const TEXT_MAX = 160;
const LIST_MAX = 40;
const NESTING_MAX = 3;
/** Members that only the chat uses, or that are too big to tell the model again. */
const LEFT_OUT = new Set(["api_digest", "images"]);

function shrink(value: unknown, depth: number): unknown {
  if (typeof value === "string") return clip(value, TEXT_MAX);
  if (Array.isArray(value)) {
    if (depth > NESTING_MAX) return `[${value.length} items]`;
    return value.slice(0, LIST_MAX).map((item) => shrink(item, depth + 1));
  }
  if (isRecord(value)) {
    const out: Record<string, unknown> = {};
    for (const [key, member] of Object.entries(value)) {
      if (depth === 0 && LEFT_OUT.has(key)) continue;
      out[key] = shrink(member, depth + 1);
    }
    return out;
  }
  return value;
}

export function digestAnyResult(data: unknown): string {
  return cutKeepingLines(JSON.stringify(shrink(data, 0)) ?? "null", DIGEST_LIMIT);
}
