// What one read document adds to its machine's index, as the merge is given
// it: the document's own identity (never the machine's name), its summary,
// its sections and the entities it names.

export interface DocumentIdentity {
  vendor?: string | null;
  equipment?: string | null;
  model?: string | null;
  doc_version?: string | null;
}

export interface AdditionSection {
  title: string;
  kind?: string | null;
  page_start?: number | null;
  page_end?: number | null;
}

export interface EntityStub {
  name: string;
  entity_type?: string | null;
  description?: string | null;
}

export interface DocumentAdditions {
  docName: string;
  pageCount?: number | null;
  identity?: DocumentIdentity | null;
  summary?: string | null;
  sections?: readonly AdditionSection[];
  stubs?: readonly EntityStub[];
}

const SECTIONS_LISTED = 60;
const STUBS_LISTED = 40;

const known = (v: string | null | undefined): string => (v && v.trim() !== "" ? v.trim() : "unknown");

export function buildAdditionsMd(a: DocumentAdditions): string {
  const id = a.identity ?? {};
  const lines = [
    `## New document ingested: ${a.docName} (${a.pageCount ?? "unknown"} pages)`,
    `This document's own identity (a document of this machine; it does not rename the machine): vendor=${known(id.vendor)}, equipment=${known(id.equipment)}, model=${known(id.model)}, doc_version=${known(id.doc_version)}`,
    `Summary: ${a.summary ?? ""}`,
  ];
  const sections = a.sections ?? [];
  if (sections.length > 0) {
    lines.push("Sections of this document (section: pages):");
    for (const s of sections.slice(0, SECTIONS_LISTED)) lines.push(`- ${s.title} (${s.kind ?? "other"}): p.${s.page_start ?? "?"}-${s.page_end ?? "?"}`);
    if (sections.length > SECTIONS_LISTED) lines.push(`- ...and ${sections.length - SECTIONS_LISTED} more sections`);
  }
  const stubs = a.stubs ?? [];
  if (stubs.length > 0) {
    lines.push("Entities observed:");
    for (const s of stubs.slice(0, STUBS_LISTED)) {
      const description = s.description?.trim() ? `: ${s.description.trim()}` : "";
      lines.push(`- ${s.name} (${s.entity_type ?? "entity"})${description}`);
    }
  }
  return lines.join("\n");
}
