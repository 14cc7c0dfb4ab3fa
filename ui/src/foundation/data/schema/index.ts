// Every table the front end may name, under its own name. The native side
// creates and migrates the schema; these only say what the front end expects.
import type { BuilderTable, TableDeclaration } from "./table";
import * as cases from "./tables/cases";
import * as knowledge from "./tables/knowledge";
import * as machines from "./tables/machines";
import * as records from "./tables/records";
import * as spaces from "./tables/spaces";
import * as syncBookkeeping from "./tables/syncBookkeeping";
import * as workflows from "./tables/workflows";

export * from "./columns";
export * from "./linkTypes";
export * from "./table";
export * from "./tables/cases";
export * from "./tables/knowledge";
export * from "./tables/machines";
export * from "./tables/records";
export * from "./tables/spaces";
export * from "./tables/syncBookkeeping";
export * from "./tables/workflows";

export const tables = {
  ...spaces,
  ...workflows,
  ...knowledge,
  ...machines,
  ...cases,
  ...records,
  ...syncBookkeeping,
} as const;

export type Tables = typeof tables;
export type TableName = keyof Tables;

/** The database as the query builder types it. */
export type Database = { [N in TableName]: BuilderTable<Tables[N]> };

export function declarationOf(name: string): TableDeclaration | undefined {
  return Object.prototype.hasOwnProperty.call(tables, name) ? (tables as unknown as Record<string, TableDeclaration>)[name] : undefined;
}
