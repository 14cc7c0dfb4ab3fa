// get_document_map and read_document_region: a document's structure and how
// far it was read, and a page range read in depth on demand with the stored
// knowledge of those pages. Neither is gated: they answer targeted needs.
import { rawQuery } from "../../../foundation/data";
import { readingStateText } from "../../../knowledge/index";
import { lazyDeepReadRegion } from "../../../knowledge/reading/pipeline";
import { cut, objectOf } from "../../../knowledge/text";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { textArg } from "../tools/arguments";
import { findDocument } from "./findDocument";

export const MAX_REGION_PAGES = 60;
export const MAX_REGION_NODES = 30;
const NODE_CONTENT_CHARS = 1500;
const STATEMENT_TITLE_CHARS = 100;

export async function getDocumentMap(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const text = textArg(args.document);
  const doc = await findDocument(ctx.orgId, text);
  if (!doc) {
    return toolFailure(
      "get_document_map",
      `No document matching "${text}". Check the Uploaded Documents list in your context and retry with the exact filename.`,
    );
  }
  const map = objectOf(doc.structureMap);
  const sections = Array.isArray(map.sections) ? map.sections : [];
  return toolSuccess("get_document_map", {
    document_id: doc.id,
    name: doc.name,
    doc_kind: doc.docKind,
    page_count: doc.pageCount,
    extraction_state: doc.extractionState,
    reading: readingStateText({ pageCount: doc.pageCount, deepReadRanges: doc.deepReadRanges as unknown[], extractionState: doc.extractionState }),
    sections,
    identity: map.identity ?? null,
    deep_read_ranges: doc.deepReadRanges,
    ...(sections.length === 0 ? { note: "structure map unavailable for this document; use read_document_region with explicit page numbers" } : {}),
  });
}

export interface StatementVerdict {
  title: string;
  verdict: "confirms" | "contradicts";
}

/** What the pages said about expert statements, and what to tell the user when they contradict one. */
export function statementReport(statements: readonly StatementVerdict[]): { expert_statements: string[]; statements_note?: string } {
  const expert_statements = statements.map((s) => `${s.verdict}: "${cut(s.title, STATEMENT_TITLE_CHARS)}"`);
  const contradicted = statements.filter((s) => s.verdict === "contradicts").length;
  if (contradicted === 0) return { expert_statements };
  const which = contradicted === 1 ? "an expert statement" : `${contradicted} expert statements`;
  return {
    expert_statements,
    statements_note: `These pages contradict ${which}. Tell the user: they decide under Settings, Knowledge quality, whether to keep the statement or retire it.`,
  };
}

const isPositiveWhole = (n: unknown): n is number => typeof n === "number" && Number.isInteger(n) && n > 0;
const shownValue = (v: unknown): string => (typeof v === "string" ? v : JSON.stringify(v) ?? String(v));

async function nodesInRange(documentId: string, start: number, end: number): Promise<{ nodes: Record<string, unknown>[]; total: number }> {
  const inRange = "document_id = ? AND source_page_start >= ? AND coalesce(source_page_end, source_page_start) <= ? AND status != 'archived'";
  const [rows, counted] = await Promise.all([
    rawQuery(
      `SELECT title, node_type, substr(coalesce(content, ''), 1, ${NODE_CONTENT_CHARS}), confidence, source_page_start, source_page_end ` +
        `FROM kb_nodes WHERE ${inRange} ORDER BY source_page_start, coalesce(source_page_end, source_page_start), sort_order, id LIMIT ?`,
      [documentId, start, end, MAX_REGION_NODES],
    ),
    rawQuery(`SELECT count(*) FROM kb_nodes WHERE ${inRange}`, [documentId, start, end]),
  ]).catch((e: unknown) => {
    console.warn("[documents] the range's knowledge could not be read", e);
    return [[], [[0]]];
  });
  const nodes = rows.map((r) => ({
    title: r[0],
    node_type: r[1],
    content: r[2],
    confidence: r[3],
    source_page_start: r[4],
    source_page_end: r[5],
  }));
  return { nodes, total: Number(counted[0]?.[0] ?? nodes.length) };
}

export async function readDocumentRegion(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const NAME = "read_document_region";
  const text = textArg(args.document);
  const doc = await findDocument(ctx.orgId, text);
  if (!doc) return toolFailure(NAME, `No document matching "${text}"`);
  const start = args.page_start ?? 1;
  const end = args.page_end ?? start;
  if (!isPositiveWhole(start) || !isPositiveWhole(end)) {
    return toolFailure(NAME, `page_start and page_end must be positive integers (got page_start=${shownValue(start)}, page_end=${shownValue(end)})`);
  }
  if (end < start) return toolFailure(NAME, `page_end (${end}) is before page_start (${start}); swap them or pick the range from get_document_map`);
  if (end - start + 1 > MAX_REGION_PAGES) {
    return toolFailure(NAME, `Range too large: read at most ${MAX_REGION_PAGES} pages per call; use get_document_map to target a section.`);
  }

  const read = await lazyDeepReadRegion({ documentId: doc.id, orgId: ctx.orgId, pageStart: start, pageEnd: end, sectionTitle: textArg(args.section_title) || null });
  const { nodes, total } = await nodesInRange(doc.id, start, end);
  return toolSuccess(NAME, {
    document: doc.name,
    pages: [start, end],
    cached: read.cached,
    ...statementReport(read.statements ?? []),
    nodes,
    ...(total > MAX_REGION_NODES ? { note: `${total - MAX_REGION_NODES} more nodes in this range; use search_materials to target them.` } : {}),
  });
}

