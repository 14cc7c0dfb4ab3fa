// The record a case keeps of the searches it let run before its mechanism
// map existed: plain lookups, searches a frame carried, and the frames made.
// It never shrinks and holds at most 100 entries; the limit is checked inside
// the one statement that appends, so two appends at once cannot pass it.
import { newId, nowIso, rawQuery } from "../../foundation/data";

export const MAX_GATE_LOG = 100;

export type GateLogKind = "lookup" | "framed" | "design" | "explain";

export interface GateLogEntry {
  id: string;
  at: string;
  kind: GateLogKind;
  tool: string;
  detail: string;
  query?: string;
  session?: string;
}

export type NewGateLogEntry = Omit<GateLogEntry, "id" | "at">;

export interface GateLogAppend {
  log: GateLogEntry[];
  appended: boolean;
}

const KINDS: readonly string[] = ["lookup", "framed", "design", "explain"];

const isRecord = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

/** The stored log; entries without a text `detail` are left out, and anything unreadable reads as empty. */
export function parseGateLog(value: unknown): GateLogEntry[] {
  let list = value;
  if (typeof list === "string") {
    try {
      list = JSON.parse(list);
    } catch {
      return [];
    }
  }
  if (!Array.isArray(list)) return [];
  return list.filter(isRecord).flatMap((e): GateLogEntry[] => {
    if (typeof e.detail !== "string") return [];
    const entry: GateLogEntry = {
      id: typeof e.id === "string" ? e.id : "",
      at: typeof e.at === "string" ? e.at : "",
      kind: KINDS.includes(e.kind as string) ? (e.kind as GateLogKind) : "lookup",
      tool: typeof e.tool === "string" ? e.tool : "",
      detail: e.detail,
    };
    if (typeof e.query === "string") entry.query = e.query;
    if (typeof e.session === "string") entry.session = e.session;
    return [entry];
  });
}

// The stored log when it is a JSON list, else an empty one. The column name is a constant.
const STORED_LOG = "(CASE WHEN json_valid(gate_log) AND json_type(gate_log) = 'array' THEN gate_log ELSE '[]' END)";

const APPEND_SQL =
  `UPDATE investigations SET gate_log = json_insert(${STORED_LOG}, '$[#]', json(?)), updated_at = ? ` +
  `WHERE id = ? AND json_array_length(${STORED_LOG}) < ${MAX_GATE_LOG} RETURNING gate_log`;

/**
 * Adds the entry when the log has room. A write sent as "run" answers no
 * rows, so it goes as a read: a row back means the entry went in.
 */
export async function appendGateLog(caseId: string, entry: NewGateLogEntry): Promise<GateLogAppend> {
  const stored: GateLogEntry = { id: newId().slice(0, 8), at: nowIso(), ...entry };
  const rows = await rawQuery(APPEND_SQL, [JSON.stringify(stored), stored.at, caseId]);
  if (rows.length > 0) return { log: parseGateLog(rows[0][0]), appended: true };
  return { log: await readGateLog(caseId), appended: false };
}

export async function readGateLog(caseId: string): Promise<GateLogEntry[]> {
  const rows = await rawQuery("SELECT gate_log FROM investigations WHERE id = ?", [caseId]);
  return parseGateLog(rows[0]?.[0]);
}
