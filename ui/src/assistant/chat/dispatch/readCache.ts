// What the turns of a session remember in memory: the answers of read tools
// (8 sessions, 50 answers each), and the machine whose overview a session
// loaded last (32 sessions).
import type { ToolArguments, ToolResult } from "../../tools/types";
import { BoundedCache } from "../boundedCache";

const SESSIONS = 8;
const RESULTS_PER_SESSION = 50;
const REMEMBERED_SESSIONS = 32;
const NO_SESSION = "";

/** The cached answers, by session and then by call key. */
export const READ_RESULT_CACHE = new BoundedCache<string, BoundedCache<string, ToolResult>>(SESSIONS);

export const SESSION_MACHINE = new BoundedCache<string, string>(REMEMBERED_SESSIONS);

function sorted(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(sorted);
  if (value === null || typeof value !== "object") return value;
  const out: Record<string, unknown> = {};
  for (const key of Object.keys(value).sort()) out[key] = sorted((value as Record<string, unknown>)[key]);
  return out;
}

/** The tool name, a colon and the arguments as JSON with sorted keys. */
export const readCacheKey = (name: string, args: ToolArguments): string => `${name}:${JSON.stringify(sorted(args ?? {}))}`;

export function cachedRead(sessionId: string | undefined, key: string): ToolResult | undefined {
  return READ_RESULT_CACHE.get(sessionId ?? NO_SESSION)?.get(key);
}

export function cacheRead(sessionId: string | undefined, key: string, result: ToolResult): void {
  const session = sessionId ?? NO_SESSION;
  let results = READ_RESULT_CACHE.get(session);
  if (!results) {
    results = new BoundedCache<string, ToolResult>(RESULTS_PER_SESSION);
    READ_RESULT_CACHE.set(session, results);
  }
  results.set(key, result);
}

export function forgetSessionReads(sessionId: string | undefined): void {
  READ_RESULT_CACHE.delete(sessionId ?? NO_SESSION);
}
