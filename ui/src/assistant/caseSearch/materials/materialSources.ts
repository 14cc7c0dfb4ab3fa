// The three sources of the material search, each a ranked list of results:
// knowledge nodes, the user's notes (the workspace index) and concluded cases.
import { ftsSearch, ftsTerms, spaceSql } from "../../../foundation/data";
import { workspaceSearch } from "../../../foundation/native";
import { validForNote, type CaseScope, type Verdict } from "../../../knowledge/families";
import { parseStatementMeta, statementLabel } from "../../../knowledge/statements";
import { cut } from "../../../knowledge/text";
import { searchKnowledgeForMaterials, type MaterialNode } from "./knowledgeForMaterials";
import { nodeTier, type Tier } from "./tiers";

export const SOURCE_ITEMS = 40;
const CASE_EXCERPT_CHARS = 300;

export interface MaterialResult {
  tier: Tier;
  title: string;
  where: string;
  excerpt: string;
  reason: string;
  id?: string;
  path?: string;
  correction_of?: string;
  document?: string;
  pages?: [number, number];
  valid_for?: string;
  applies?: Verdict;
}

/** The query's words longer than two characters, lower case. */
const queryWords = (query: string): string[] =>
  query
    .toLowerCase()
    .split(/[^\p{L}\p{N}]+/u)
    .filter((w) => w.length > 2);

function matchReason(query: string, title: string, text: string): string {
  const words = queryWords(query);
  if (words.some((w) => title.toLowerCase().includes(w))) return "its words match in the title";
  if (words.some((w) => text.toLowerCase().includes(w))) return "its words match in the text";
  return "similar in meaning";
}

function pagesOf(node: MaterialNode): [number, number] | null {
  if (node.page_start === null) return null;
  return [node.page_start, node.page_end ?? node.page_start];
}

const pagesText = ([a, b]: [number, number]): string => (a === b ? `p.${a}` : `p.${a}-${b}`);

function knowledgeResult(node: MaterialNode, query: string, scope: CaseScope | null): MaterialResult {
  const tier = nodeTier(node.node_type, node.verified);
  const pages = pagesOf(node);
  const where =
    tier === "expert"
      ? [statementLabel(parseStatementMeta(node.metadata)), node.area]
      : [node.area, node.document ? (pages ? `${node.document} ${pagesText(pages)}` : node.document) : null];
  const result: MaterialResult = {
    tier,
    title: node.title,
    where: where.filter((w): w is string => !!w).join("; "),
    excerpt: node.excerpt,
    reason: matchReason(query, node.title, node.excerpt),
    id: node.id,
  };
  if (node.correction_of) result.correction_of = node.correction_of;
  if (node.document) result.document = node.document;
  if (pages) result.pages = pages;
  if (scope) {
    const validity = validForNote(node.metadata, scope);
    if (validity) {
      result.valid_for = validity.note;
      result.applies = validity.verdict;
    }
  }
  return result;
}

export async function knowledgeResults(space: string, query: string, scope: CaseScope | null): Promise<MaterialResult[]> {
  const nodes = await searchKnowledgeForMaterials(space, query, SOURCE_ITEMS);
  return nodes.map((n) => knowledgeResult(n, query, scope));
}

interface NoteHit {
  path?: unknown;
  heading?: unknown;
  excerpt?: unknown;
  reason?: unknown;
}

const fileName = (path: string): string => path.split("/").filter(Boolean).pop() ?? path;

export async function noteResults(space: string, query: string): Promise<MaterialResult[]> {
  const hits = ((await workspaceSearch(space, query, SOURCE_ITEMS, 0)) ?? []) as NoteHit[];
  return hits.map((h) => {
    const path = typeof h.path === "string" ? h.path : "";
    const heading = typeof h.heading === "string" ? h.heading.trim() : "";
    return {
      tier: "note",
      title: heading || fileName(path),
      where: path,
      excerpt: typeof h.excerpt === "string" ? h.excerpt : "",
      reason: typeof h.reason === "string" ? h.reason : "",
      path,
    };
  });
}

/** Concluded cases whose record matches the query's words. */
export async function caseResults(space: string, query: string): Promise<MaterialResult[]> {
  const inSpace = spaceSql("i.org_id", space);
  const rows = await ftsSearch(
    "SELECT i.id, i.title, i.status, i.outcome, i.outcome_notes, i.hypothesis FROM case_fts JOIN investigations i ON i.rowid = case_fts.rowid " +
      `WHERE case_fts MATCH ? AND i.status != 'active' AND ${inSpace.sql} ORDER BY case_fts.rank LIMIT ?`,
    ftsTerms(query),
    [...inSpace.params, SOURCE_ITEMS],
    { dropSmallWords: true },
  );
  return rows.map((r) => {
    const title = String(r[1] ?? "");
    const conclusion = typeof r[4] === "string" && r[4].trim() !== "" ? r[4] : String(r[5] ?? "");
    const excerpt = cut(conclusion.trim(), CASE_EXCERPT_CHARS);
    return {
      tier: "case",
      title,
      where: [r[2], r[3]].filter((v): v is string => typeof v === "string" && v !== "").join(", "),
      excerpt,
      reason: queryWords(query).some((w) => title.toLowerCase().includes(w)) ? "its words match in the title" : "its words match in the text",
      id: String(r[0]),
    };
  });
}
