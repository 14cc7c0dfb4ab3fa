// How a table declaration describes one column: its kind (how values are
// stored and converted), its default as the native schema has it, whether it
// is the key or unique, and the value set the front end writes into it.
import type { ColumnType } from "kysely";

export type ColumnKind = "text" | "integer" | "real" | "boolean" | "blob" | "json-object" | "json-list" | "json";

/** A default that is an SQL expression rather than a value. */
export interface SqlDefault {
  readonly sql: string;
}
/** UTC date and time as "YYYY-MM-DD HH:MM:SS" (no "T", no zone letter). */
export const NOW: SqlDefault = { sql: "datetime('now')" };
/** UTC in the ISO form with milliseconds and "Z". */
export const NOW_ISO: SqlDefault = { sql: "strftime('%Y-%m-%dT%H:%M:%fZ', 'now')" };

export type ColumnDefault = string | number | boolean | SqlDefault;

export interface ColumnOptions {
  readonly default?: ColumnDefault;
  readonly key?: true;
  readonly autoIncrement?: true;
  readonly unique?: true;
}

/**
 * `S` is what a read gives, `W` what a write takes; `O` keeps the options at
 * the type level so that defaults and keys decide nullability and whether an
 * insert must name the column.
 */
export interface Column<K extends ColumnKind = ColumnKind, S = unknown, W = unknown, O extends ColumnOptions = ColumnOptions>
  extends ColumnOptions {
  readonly kind: K;
  /** The value set the front end writes (reads are not checked). */
  readonly values?: readonly string[];
  /** Type-level only; never set. */
  readonly __types?: { select: S; write: W; options: O };
}

const column =
  <K extends ColumnKind, S, W>(kind: K, implied: ColumnOptions = {}) =>
  <const O extends ColumnOptions = {}>(options?: O): Column<K, S, W, O & typeof implied> =>
    ({ kind, ...implied, ...options }) as Column<K, S, W, O>;

export const integer = column<"integer", number, number>("integer");
export const real = column<"real", number, number>("real");
export const boolean = column<"boolean", boolean, boolean>("boolean");
/** Arrives as "base64:" text; only the native side writes it. */
export const blob = column<"blob", string, never>("blob");
/** JSON text of an object; "{}" by default. */
export const jsonObject = column<"json-object", Record<string, unknown>, Record<string, unknown>>("json-object", {
  default: "{}",
}) as () => Column<"json-object", Record<string, unknown>, Record<string, unknown>, { default: "{}" }>;
/** JSON text of an object that every insert gives: the stored column has no default. */
export const jsonObjectWithoutDefault = column<"json-object", Record<string, unknown>, Record<string, unknown>>("json-object");
/** JSON text of a list; "[]" by default. */
export const jsonList = column<"json-list", unknown[], readonly unknown[]>("json-list", {
  default: "[]",
}) as () => Column<"json-list", unknown[], readonly unknown[], { default: "[]" }>;
/** JSON text of any value, null until a writer sets it. */
export const json = column<"json", unknown, unknown>("json");

/** A text column; with `values`, writes are typed to that set. */
export function text<const V extends string = string, const O extends ColumnOptions = {}>(
  options?: O & { values?: readonly V[] },
): Column<"text", string, string extends V ? string : V, O> {
  return { kind: "text", ...options } as Column<"text", string, string extends V ? string : V, O>;
}

// ---------------------------------------------------------------- query-builder types

type Nullable<O> = O extends { key: true } ? false : O extends { default: ColumnDefault } ? false : true;
type MustInsert<O> = O extends { key: true } ? (O extends { autoIncrement: true } ? false : true) : false;

export type BuilderColumn<C> =
  C extends Column<ColumnKind, infer S, infer W, infer O>
    ? ColumnType<
        Nullable<O> extends true ? S | null : S,
        MustInsert<O> extends true ? W : W | null | undefined,
        W | null
      >
    : never;
