// Entries of a case's custom sections (the sections a workflow adds). An
// addition is one statement on the section's own list, so no entry added at
// the same time elsewhere is lost.
import { sql } from "kysely";

import { bridgeDb, changeStamp, nowIso } from "../../../foundation/data";
import type { SectionEntry } from "../model/caseTypes";
import { notFound } from "./caseRows";
import { appended, memberPath, objectIn, returningRows } from "./memberSql";

/** Adds the entry with `at` now; answers the section's new count. */
export async function appendSectionEntry(id: string, key: string, entry: Omit<SectionEntry, "at">): Promise<number> {
  const path = memberPath(key);
  const sections = objectIn("custom_sections");
  const list = sql<string>`(CASE WHEN json_type(${sections}, ${path}) = 'array' THEN json_extract(${sections}, ${path}) ELSE '[]' END)`;
  const rows = await returningRows(
    bridgeDb
      .updateTable("investigations")
      .set({ custom_sections: sql`json_set(${sections}, ${path}, json(${appended(list, { ...entry, at: nowIso() })}))`, ...changeStamp() })
      .where("id", "=", id)
      .returning(sql<number>`json_array_length(custom_sections, ${path})`.as("count")),
  );
  if (rows.length === 0) throw new Error(notFound(id));
  return Number(rows[0]![0]);
}

/** Replaces the section's entries; an empty list removes the section's key. */
export async function setSectionEntries(id: string, key: string, entries: readonly SectionEntry[]): Promise<void> {
  const path = memberPath(key);
  const sections = objectIn("custom_sections");
  const value = entries.length === 0 ? sql`json_remove(${sections}, ${path})` : sql`json_set(${sections}, ${path}, json(${JSON.stringify(entries)}))`;
  const rows = await returningRows(
    bridgeDb
      .updateTable("investigations")
      .set({ custom_sections: value, ...changeStamp() })
      .where("id", "=", id)
      .returning("id"),
  );
  if (rows.length === 0) throw new Error(notFound(id));
}
