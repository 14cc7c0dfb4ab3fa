// An index row as the assistant and the views see it: the model's coverage
// statements stripped, the reading-coverage block added to a root, references
// to areas that are not there read as plain words, and the machine's
// registered name on a root.
import { bridgeDb } from "../../foundation/data";
import { objectOf, textOf } from "../text";
import { readingCoverageSection, type CoverageDocument, type CoverageSectionEntry } from "./coverage/readingCoverageSection";
import { stripReadingCoverage } from "./coverage/stripReadingCoverage";
import { areaSlugOfRow, isArea, isRoot, type IndexRow } from "./indexRows";
import { repairReferences } from "./references";

export interface PresentedIndexRow extends IndexRow {
  /** The text as stored. */
  stored_md: string;
}

/** What presenting a space's rows needs, read once per space. */
export interface PresentationContext {
  registeredNames: ReadonlyMap<string, string>;
  areaSlugs: ReadonlyMap<string, ReadonlySet<string>>;
  documents: ReadonlyMap<string, readonly CoverageDocument[]>;
}

function sectionsOf(structureMap: unknown): CoverageSectionEntry[] {
  const sections = objectOf(structureMap).sections;
  if (!Array.isArray(sections)) return [];
  return sections.flatMap((s) => {
    const o = objectOf(s);
    const [a, b] = [o.page_start, o.page_end];
    return typeof a === "number" && typeof b === "number" ? [{ title: textOf(o.title), page_start: a, page_end: b }] : [];
  });
}

/** `rows` are all the index rows of the space (or of the machine); `forRoots` says whether documents are needed. */
export async function presentationContext(orgId: string, rows: readonly IndexRow[], forRoots: boolean, equipmentKey?: string): Promise<PresentationContext> {
  let machines = bridgeDb.selectFrom("equipment_registry").select(["equipment_key", "display_name"]).where("org_id", "=", orgId);
  if (equipmentKey) machines = machines.where("equipment_key", "=", equipmentKey);
  const registeredNames = new Map<string, string>();
  for (const m of await machines.execute()) if (m.equipment_key && m.display_name?.trim()) registeredNames.set(m.equipment_key, m.display_name);

  const areaSlugs = new Map<string, Set<string>>();
  for (const r of rows.filter(isArea)) {
    const set = areaSlugs.get(r.equipment_key) ?? new Set<string>();
    set.add(areaSlugOfRow(r));
    areaSlugs.set(r.equipment_key, set);
  }

  const documents = new Map<string, CoverageDocument[]>();
  if (forRoots) {
    let docs = bridgeDb
      .selectFrom("kb_documents")
      .select(["equipment_key", "original_name", "filename", "page_count", "deep_read_ranges", "extraction_state", "structure_map"])
      .where("org_id", "=", orgId)
      .where("equipment_key", "is not", null);
    if (equipmentKey) docs = docs.where("equipment_key", "=", equipmentKey);
    for (const d of await docs.execute()) {
      const key = d.equipment_key ?? "";
      const list = documents.get(key) ?? [];
      list.push({
        name: d.original_name || d.filename || "document",
        pageCount: d.page_count,
        deepReadRanges: d.deep_read_ranges,
        extractionState: d.extraction_state,
        sections: sectionsOf(d.structure_map),
      });
      documents.set(key, list);
    }
  }
  return { registeredNames, areaSlugs, documents };
}

export function presentRow(row: IndexRow, ctx: PresentationContext): PresentedIndexRow {
  let text = stripReadingCoverage(row.content_md, row.pinned_sections);
  if (text.includes("[[index:")) {
    const known = ctx.areaSlugs.get(row.equipment_key) ?? new Set<string>();
    text = repairReferences(text, known, row.equipment_key, { pinned: row.pinned_sections, unlinkMissing: true }).text;
  }
  if (!isRoot(row)) return { ...row, content_md: text, stored_md: row.content_md };
  const block = readingCoverageSection(ctx.documents.get(row.equipment_key) ?? []);
  if (block !== "") text = text.trim() === "" ? block : `${text.trimEnd()}\n\n${block}`;
  return withRegisteredName({ ...row, content_md: text, stored_md: row.content_md }, ctx);
}

/** A root goes by the machine's registered name, whatever the index was last written with. */
export function withRegisteredName<R extends IndexRow>(row: R, ctx: Pick<PresentationContext, "registeredNames">): R {
  const name = ctx.registeredNames.get(row.equipment_key);
  return name ? { ...row, display_name: name, title: name } : row;
}
