// The one place where values change form on their way to and from the SQL
// bridge: what may be bound, and how a declared column's stored value reads.
import type { ColumnKind } from "../schema";

export type BoundValue = string | number | null;

/**
 * Booleans as 1 and 0, dates as ISO text, lists and objects as JSON text;
 * `undefined` is refused, since the bridge would send it as null and a
 * forgotten field would silently clear a column.
 */
export function bindValue(value: unknown): BoundValue {
  if (value === undefined) throw new Error("A value bound to SQL is undefined");
  if (value === null || typeof value === "string" || typeof value === "number") return value;
  if (typeof value === "boolean") return value ? 1 : 0;
  if (typeof value === "bigint") return Number(value);
  if (value instanceof Date) return value.toISOString();
  if (typeof value === "object") return JSON.stringify(value);
  throw new Error(`A value of type ${typeof value} cannot be bound to SQL`);
}

export const bindParams = (params: readonly unknown[]): BoundValue[] => params.map(bindValue);

const isPlainObject = (v: unknown): v is Record<string, unknown> =>
  v !== null && typeof v === "object" && !Array.isArray(v);

function parseJson(text: unknown): { ok: true; value: unknown } | { ok: false } {
  if (typeof text !== "string") return { ok: false };
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

/**
 * A stored value as the declared column reads. JSON that does not parse, or
 * parses to the wrong kind, reads as the empty object or list, never as an
 * error; null stays null (a left join's missing row).
 */
export function readValue(kind: ColumnKind | undefined, value: unknown): unknown {
  if (value === null || value === undefined) return null;
  switch (kind) {
    case "boolean":
      return typeof value === "number" ? value !== 0 : Boolean(value);
    case "json-object": {
      const parsed = parseJson(value);
      return parsed.ok && isPlainObject(parsed.value) ? parsed.value : {};
    }
    case "json-list": {
      const parsed = parseJson(value);
      return parsed.ok && Array.isArray(parsed.value) ? parsed.value : [];
    }
    case "json": {
      const parsed = parseJson(value);
      return parsed.ok ? parsed.value : null;
    }
    default:
      return value;
  }
}
