// Entries of a case's custom sections (the sections a workflow adds). An
// addition is one statement on the section's own list, so no entry added at
// the same time elsewhere is lost.
import { sql } from "kysely";

import { bridgeDb, changeStamp, nowIso } from "../../../foundation/data";
import type { SectionEntry } from "../model/caseTypes";
import { parseCustomSections } from "../model/readMembers";
import { CASE_GONE, notFound } from "./caseRows";
import { entryAt, type ShownEntry } from "./shownEntry";
import { appended, memberPath, objectIn, returningRows, rewriteMember } from "./memberSql";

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

export const ENTRY_CHANGED = "That entry changed meanwhile; look again.";

/**
 * Replaces one entry's text, or deletes it when `text` is null (a section
 * left empty loses its key). Written over the sections it was made on, so an
 * entry the assistant adds meanwhile is kept.
 */
export async function editSectionEntry(id: string, key: string, shown: ShownEntry, text: string | null): Promise<void> {
  await rewriteMember(
    id,
    "custom_sections",
    (stored) => {
      const sections = parseCustomSections(stored);
      const entries = sections[key] ?? [];
      const at = entryAt(entries, shown);
      if (at < 0) throw new Error(ENTRY_CHANGED);
      const next = text === null ? entries.filter((_, i) => i !== at) : entries.map((e, i) => (i === at ? { ...e, text } : e));
      const rest = { ...sections };
      delete rest[key];
      return next.length === 0 ? rest : { ...sections, [key]: next };
    },
    { gone: CASE_GONE, changed: ENTRY_CHANGED },
  );
}
