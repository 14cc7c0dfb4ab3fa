// One section read in depth: its units in batches of pages and pictures, each
// batch one deep-read call whose nodes, links and figures are written in one
// transaction, and whose enrichments fill what existing nodes lack.
import { runStatementBatch } from "../../../foundation/data";
import { applyEnrichments, type Enrichment, type EnrichmentResult } from "../../contract/applyEnrichments";
import { machineScopeKeys } from "../../families";
import { buildTaughtContext } from "../../teaching/taughtContext";
import { callDeepRead, IngestError, RATED_VALUES_SECTION_KIND, type ReadingImage } from "../calls";
import { isTooLarge } from "./docKind";
import { MAX_FIGURES, saveFigure } from "./figures";
import { findAnchors, type Anchor } from "./findAnchors";
import { renderImages } from "./pageImages";
import { answerStatements, type SectionNode } from "./sectionStatements";
import type { DocUnit, SkimSection } from "./types";

export const DEEP_IMAGE_WIDTH = 1050;
export const MAX_BATCH_IMAGES = 6;
export const MAX_BATCH_BASE64 = 5_000_000;
export const RETRY_DELAY_MS = 2500;
const MAX_SPLIT_DEPTH = 2;
const IMAGES_PER_UNIT = 2;

export interface SectionRead {
  section: SkimSection;
  units: readonly DocUnit[];
  docKind: string;
  filePath: string;
  identity: Record<string, unknown> | null;
  documentId: string;
  orgId: string;
  /** Whether the document id goes with each call. */
  sendDocumentId: boolean;
  taughtVersion: number;
  teachingKey: string | null;
  scopeLine: string;
  onCost?: (usd: number) => void;
  onBatch?: (first: number, last: number) => void | Promise<void>;
  unitsPerCall?: number;
}

export type EnrichmentCounts = Omit<EnrichmentResult, "statements"> & { statements: EnrichmentResult["statements"] };

export interface SectionResult {
  nodesAdded: number;
  enrichment: EnrichmentCounts;
}

export const noEnrichment = (): EnrichmentCounts => ({ fieldsFilled: 0, linksAdded: 0, evidenceNotes: 0, conflicts: 0, statements: [] });

const unitsPerCallFor = (kind: string) => (kind === "error_codes" || kind === RATED_VALUES_SECTION_KIND ? 12 : 20);
const imageRefsOf = (u: DocUnit) => (u.image_refs ?? []).slice(0, IMAGES_PER_UNIT);
const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** Whether a failure is worth one more try: no status (the connection), or a server that was busy or away. */
export function isRetryable(failure: unknown): boolean {
  const status = failure instanceof IngestError ? failure.status : (failure as { status?: unknown } | null)?.status;
  return status === undefined || status === null || status === 0 || status === 502 || status === 529;
}

interface Batch {
  units: DocUnit[];
  depth: number;
  images?: ReadingImage[];
}

export function cutBatches(units: readonly DocUnit[], perCall: number): DocUnit[][] {
  const out: DocUnit[][] = [];
  let current: DocUnit[] = [];
  let images = 0;
  for (const u of units) {
    const more = imageRefsOf(u).length;
    if (current.length > 0 && (current.length >= perCall || images + more > MAX_BATCH_IMAGES)) {
      out.push(current);
      current = [];
      images = 0;
    }
    current.push(u);
    images += more;
  }
  if (current.length > 0) out.push(current);
  return out;
}

const halves = (b: Batch): Batch[] => {
  const at = Math.ceil(b.units.length / 2);
  return [
    { units: b.units.slice(0, at), depth: b.depth + 1 },
    { units: b.units.slice(at), depth: b.depth + 1 },
  ];
};

async function taughtContextOf(orgId: string, key: string | null): Promise<string> {
  try {
    return (await buildTaughtContext(orgId, key)).text;
  } catch {
    return "";
  }
}

function addCounts(into: EnrichmentCounts, r: EnrichmentResult): void {
  into.fieldsFilled += r.fieldsFilled;
  into.linksAdded += r.linksAdded;
  into.evidenceNotes += r.evidenceNotes;
  into.conflicts += r.conflicts;
  into.statements.push(...r.statements);
}

export async function readDocumentSection(read: SectionRead): Promise<SectionResult> {
  const { section } = read;
  const perCall = read.unitsPerCall ?? unitsPerCallFor(section.kind);
  const units = read.units.filter((u) => u.n >= section.page_start && u.n <= section.page_end);
  let anchors: Anchor[] = [];
  if (read.teachingKey) {
    const scopeKeys = await machineScopeKeys(read.orgId, read.teachingKey).catch(() => [read.teachingKey as string]);
    anchors = await findAnchors({
      orgId: read.orgId,
      texts: [section.title, (units[0]?.text ?? "").slice(0, 200)],
      limit: 10,
      scopeKeys,
      documentId: read.documentId,
      pages: { start: section.page_start, end: section.page_end },
    });
  }
  const known = new Map<string, SectionNode>();
  const enrichment = noEnrichment();
  let nodesAdded = 0;
  const queue: Batch[] = cutBatches(units, perCall).map((u) => ({ units: u, depth: 0 }));

  while (queue.length > 0) {
    const batch = queue.shift() as Batch;
    const images =
      batch.images ??
      (await renderImages(read.filePath, batch.units.flatMap((u) => imageRefsOf(u).map((ref) => ({ ref, page: u.n }))), DEEP_IMAGE_WIDTH));
    if (images.reduce((sum, i) => sum + i.png_base64.length, 0) > MAX_BATCH_BASE64 && batch.units.length > 1) {
      queue.unshift(...halves(batch));
      continue;
    }
    const call = async () =>
      callDeepRead({
        ...(read.sendDocumentId ? { document_id: read.documentId } : {}),
        units: batch.units.map((u) => ({ n: u.n, label: u.label, text: u.text })),
        images,
        context: {
          section_title: section.title,
          identity: read.identity,
          taught_context: await taughtContextOf(read.orgId, read.teachingKey),
          anchors,
          scope: read.scopeLine,
        },
      });
    let answer;
    try {
      answer = await call();
    } catch (failure) {
      if (isTooLarge(failure) && batch.units.length > 1 && batch.depth < MAX_SPLIT_DEPTH) {
        queue.unshift(...halves(batch));
        continue;
      }
      if (!isRetryable(failure)) throw failure;
      await sleep(RETRY_DELAY_MS);
      answer = await call();
    }
    read.onCost?.(answer.usage.cost_usd);
    const first = batch.units[0].n;
    const last = batch.units[batch.units.length - 1].n;
    const rows = answerStatements(
      {
        orgId: read.orgId,
        documentId: read.documentId,
        section: section.title,
        taughtVersion: read.taughtVersion,
        pages: { start: first, end: last },
        known,
        inMachine: read.teachingKey ? true : null,
      },
      answer.result,
    );
    await runStatementBatch(rows.statements);
    nodesAdded += rows.nodes;
    const enrichments = Array.isArray(answer.result.enrichments) ? (answer.result.enrichments as Enrichment[]) : [];
    if (enrichments.length > 0) {
      try {
        const r = await applyEnrichments({ orgId: read.orgId, documentId: read.documentId, enrichments, anchorIds: anchors.map((a) => a.id), pages: { start: first, end: last } });
        addCounts(enrichment, r);
        nodesAdded += r.evidenceNotes;
      } catch (e) {
        console.warn("[extractionV2] enrichments failed", e);
      }
    }
    const figures = Array.isArray(answer.result.figures) ? answer.result.figures.slice(0, MAX_FIGURES) : [];
    for (const f of figures)
      if (await saveFigure({ orgId: read.orgId, documentId: read.documentId, section: section.title, taughtVersion: read.taughtVersion }, f as Record<string, unknown>, images))
        nodesAdded++;
    await read.onBatch?.(first, last);
  }
  return { nodesAdded, enrichment };
}
