// The documents list of the sidebar: the documents kept by the filter (their
// name holds its text, whatever the case), under the space's machines in
// registry order, and those of no known machine last, as "Unassigned".
import type { RegisteredMachine } from "../../../knowledge/machines";
import type { DocumentRecord } from "../shared/documentReads";
import { DOCUMENTS_TEXTS } from "../shared/texts";

export interface DocumentGroup {
  /** The machine's key; "" for the unassigned ones. */
  key: string;
  title: string;
  documents: DocumentRecord[];
}

export const matchesFilter = (name: string, filter: string): boolean => name.toLowerCase().includes(filter.trim().toLowerCase());

export function groupDocuments(documents: readonly DocumentRecord[], machines: readonly RegisteredMachine[], filter: string): DocumentGroup[] {
  const kept = documents.filter((d) => matchesFilter(d.name, filter));
  const groups: DocumentGroup[] = [];
  const known = new Set<string>();
  for (const m of machines) {
    known.add(m.equipmentKey);
    const own = kept.filter((d) => d.equipmentKey === m.equipmentKey);
    if (own.length > 0) groups.push({ key: m.equipmentKey, title: m.displayName || m.equipmentKey, documents: own });
  }
  const rest = kept.filter((d) => !d.equipmentKey || !known.has(d.equipmentKey));
  if (rest.length > 0) groups.push({ key: "", title: DOCUMENTS_TEXTS.unassigned, documents: rest });
  return groups;
}

export type DocumentDot = "reading" | "failed" | "paused" | null;

/** Blue while this window reads it, red after a failed reading, amber while a reading waits or was cut off. */
export function documentDot(status: string, readingHere: boolean): DocumentDot {
  if (readingHere) return "reading";
  if (status === "failed") return "failed";
  if (status === "extracting") return "paused";
  return null;
}
