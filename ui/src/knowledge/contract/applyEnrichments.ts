// A later document's enrichments of nodes that exist already ("anchors"):
// empty fields are filled, disagreeing values become conflict notes, links
// between anchors go through the link rules, and expert statements only take
// a verdict. Budgets per call keep one batch from flooding a machine.
import { CANONICAL_LINK_TYPES, bridgeDb, changeStamp, inSpace } from "../../foundation/data";
import { machineScope } from "../families";
import { writeCheckedLink } from "../links/writeCheckedLink";
import { recordVerdict } from "../statements/verdicts";
import { STATEMENT_TYPE } from "../statements/statement";
import { cut, objectOf, textOf } from "../text";
import { hasValue } from "./completeness";
import { contractMetadata } from "./contractMetadata";
import { writeEvidenceNote } from "./evidenceNote";
import { APPLICABILITY_KEYS, contractOf } from "./informationContract";

const MAX_ENRICHMENTS = 12;
const MAX_LINKS = 5;
const MAX_NOTES = 8;
const MAX_FIELDS_PER_ANCHOR = 6;
const APPLICABILITY = new Set<string>(APPLICABILITY_KEYS);
const CANONICAL = new Set<string>(CANONICAL_LINK_TYPES);

export interface Enrichment {
  node_id?: unknown;
  fill?: unknown;
  links?: unknown;
  evidence?: unknown;
  verdict?: unknown;
}

export interface EnrichmentBatch {
  orgId: string;
  documentId: string;
  enrichments: readonly Enrichment[];
  anchorIds: readonly string[];
  pages: { start: number; end: number };
}

export interface EnrichmentResult {
  fieldsFilled: number;
  linksAdded: number;
  evidenceNotes: number;
  conflicts: number;
  statements: { id: string; title: string; verdict: "confirms" | "contradicts" }[];
}

interface Anchor {
  id: string;
  title: string;
  nodeType: string;
  documentId: string | null;
  pageStart: number | null;
  pageEnd: number | null;
  metadata: Record<string, unknown>;
}

async function loadAnchor(orgId: string, id: string): Promise<Anchor | null> {
  const row = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "title", "node_type", "document_id", "source_page_start", "source_page_end", "metadata"])
    .where("id", "=", id)
    .where((eb) => inSpace(eb, "org_id", orgId))
    .executeTakeFirst();
  if (!row) return null;
  return {
    id: row.id,
    title: row.title ?? "",
    nodeType: row.node_type ?? "",
    documentId: row.document_id ?? null,
    pageStart: row.source_page_start ?? null,
    pageEnd: row.source_page_end ?? null,
    metadata: row.metadata ?? {},
  };
}

const shown = (v: unknown) => (Array.isArray(v) ? v.map(textOf).join("; ") : textOf(v));
const comparable = (v: unknown) => (Array.isArray(v) ? v.map((x) => textOf(x).trim()).sort() : [textOf(v).trim()]);
const sameValue = (a: unknown, b: unknown) => {
  const x = comparable(a);
  const y = comparable(b);
  return x.length === y.length && x.every((t, i) => t === y[i]);
};

function overlaps(anchor: Anchor, pages: EnrichmentBatch["pages"]): boolean {
  if (anchor.pageStart === null) return false;
  const end = anchor.pageEnd ?? anchor.pageStart;
  return anchor.pageStart <= pages.end && end >= pages.start;
}

const evidenceText = (value: unknown): string => cut(textOf(value).trim(), 600);

export async function applyEnrichments(batch: EnrichmentBatch): Promise<EnrichmentResult> {
  const result: EnrichmentResult = { fieldsFilled: 0, linksAdded: 0, evidenceNotes: 0, conflicts: 0, statements: [] };
  const anchors = new Set(batch.anchorIds);
  const handled = new Set<string>();
  const looked = batch.enrichments.slice(0, MAX_ENRICHMENTS);
  const notesLeft = () => result.evidenceNotes < MAX_NOTES;

  let scope: ReadonlySet<string> | null = null;
  if (looked.some((e) => Array.isArray(e?.links) && e.links.length > 0)) {
    const doc = await bridgeDb.selectFrom("kb_documents").select("equipment_key").where("id", "=", batch.documentId).executeTakeFirst();
    scope = await machineScope(batch.orgId, doc?.equipment_key ?? null);
  }

  const note = async (anchorId: string, text: string, conflict: boolean) => {
    await writeEvidenceNote({ orgId: batch.orgId, documentId: batch.documentId, anchorId, text, conflict });
    result.evidenceNotes++;
    if (conflict) result.conflicts++;
  };

  for (const e of looked) {
    const anchorId = typeof e?.node_id === "string" ? e.node_id : "";
    if (!anchors.has(anchorId) || handled.has(anchorId)) continue;
    handled.add(anchorId);
    try {
      const anchor = await loadAnchor(batch.orgId, anchorId);
      if (!anchor) continue;

      if (anchor.nodeType === STATEMENT_TYPE) {
        const verdict = e.verdict === "confirms" || e.verdict === "contradicts" ? e.verdict : null;
        const text = evidenceText(e.evidence);
        if (!verdict || text.length <= 10 || !notesLeft()) continue;
        const contradicts = verdict === "contradicts";
        const recorded = await recordVerdict({
          statementId: anchor.id,
          documentId: batch.documentId,
          verdict,
          text,
          writeNote: () =>
            writeEvidenceNote({
              orgId: batch.orgId,
              documentId: batch.documentId,
              anchorId: anchor.id,
              text,
              conflict: contradicts,
              linkType: contradicts ? "contradicts" : "references",
              description: contradicts ? "This document contradicts the expert statement" : "This document confirms the expert statement",
            }),
        });
        if (recorded) {
          result.evidenceNotes++;
          if (contradicts) result.conflicts++;
          result.statements.push({ id: anchor.id, title: anchor.title, verdict });
        }
        continue;
      }

      await fill(anchor, e.fill);
      await addLinks(e.links);
      const observed = evidenceText(e.evidence);
      if (observed.length > 10 && notesLeft()) await note(anchor.id, observed, false);
    } catch (err) {
      console.warn("[enrichment] apply failed for one anchor (non-fatal)", err);
    }
  }
  return result;

  async function fill(anchor: Anchor, given: unknown) {
    const incoming = contractMetadata(anchor.nodeType, objectOf(given));
    const fields = new Set((contractOf(anchor.nodeType)?.fields ?? []).map((f) => f.key));
    const own = anchor.documentId === batch.documentId && overlaps(anchor, batch.pages);
    const metadata = { ...anchor.metadata };
    let filled = 0;
    for (const [key, value] of Object.entries(incoming)) {
      const recorded = metadata[key];
      if (APPLICABILITY.has(key)) {
        if (own && !hasValue(recorded) && filled < MAX_FIELDS_PER_ANCHOR) {
          metadata[key] = value;
          filled++;
        }
      } else if (fields.has(key)) {
        if (!hasValue(recorded)) {
          if (filled < MAX_FIELDS_PER_ANCHOR) {
            metadata[key] = value;
            filled++;
          }
        } else if (!sameValue(recorded, value) && notesLeft()) {
          // A disagreement is noted even once the anchor's fields are used up.
          await note(
            anchor.id,
            `${anchor.title}: this document states ${key} = ${shown(value)}, but ${key} is already recorded as ${shown(recorded)}.`,
            true,
          );
        }
      }
    }
    if (filled === 0) return;
    await bridgeDb
      .updateTable("kb_nodes")
      .set({ metadata, consolidated_at: null, ...changeStamp() })
      .where("id", "=", anchor.id)
      .execute();
    result.fieldsFilled += filled;
  }

  async function addLinks(given: unknown) {
    if (!Array.isArray(given)) return;
    for (const raw of given) {
      if (result.linksAdded >= MAX_LINKS) return;
      const l = objectOf(raw);
      const sourceId = textOf(l.source_id);
      const targetId = textOf(l.target_id);
      const type = textOf(l.link_type);
      if (!anchors.has(sourceId) || !anchors.has(targetId) || sourceId === targetId || !CANONICAL.has(type)) continue;
      const write = await writeCheckedLink({
        sourceId,
        targetId,
        type,
        description: cut(textOf(l.description), 200),
        origin: "extracted",
        scope,
        documentId: batch.documentId,
      });
      if (write.written) result.linksAdded++;
    }
  }
}
