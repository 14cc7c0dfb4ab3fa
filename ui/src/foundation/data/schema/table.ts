// One table's declaration: its name, its columns in declared order, and the
// composite key and named indexes where it has them.
import type { BuilderColumn, Column } from "./columns";

export type Columns = Record<string, Column>;

export interface TableExtras<C extends Columns> {
  /** A key of more than one column. */
  readonly key?: readonly (keyof C & string)[];
  /** Named indexes and their columns, in order. */
  readonly indexes?: Readonly<Record<string, readonly (keyof C & string)[]>>;
}

export interface TableDeclaration<N extends string = string, C extends Columns = Columns> {
  readonly name: N;
  readonly columns: C;
  readonly key?: readonly string[];
  readonly indexes?: Readonly<Record<string, readonly string[]>>;
}

export function table<const N extends string, const C extends Columns>(
  name: N,
  columns: C,
  extras: TableExtras<C> = {},
): TableDeclaration<N, C> {
  return { name, columns, ...extras };
}

/** The declared column names, in declared order. */
export const columnNames = (t: TableDeclaration): string[] => Object.keys(t.columns);

/** The row type the query builder sees for a declaration. */
export type BuilderTable<T extends TableDeclaration> = {
  [K in keyof T["columns"]]: BuilderColumn<T["columns"][K]>;
};
