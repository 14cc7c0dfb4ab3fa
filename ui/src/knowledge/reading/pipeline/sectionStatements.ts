// One deep-read answer as rows: its nodes, the links between titles the
// section knows (through the link rules), and pending links for the rest.
// The model's values reach SQL only as bound values.
import { CANONICAL_LINK_TYPES, bridgeDb, currentActor, newId, statementOf } from "../../../foundation/data";
import type { DbStatement } from "../../../foundation/native";
import { contractMetadata } from "../../contract/contractMetadata";
import { applyLinkRule } from "../../links/ruleLink";
import { insertLinkUnlessPresent } from "../../links/linkRows";
import { cut, objectOf, textOf } from "../../text";
import { clampedConfidence, knownTypeOr, type ContentFormat } from "./nodeTypes";

const CANONICAL = new Set<string>(CANONICAL_LINK_TYPES);
const FORMATS = new Set(["markdown", "table", "json"]);

/** A node of this section, remembered by its lower-cased title. */
export interface SectionNode {
  id: string;
  title: string;
  node_type: string;
  content: string;
  page: number;
}

export interface AnswerContext {
  orgId: string;
  documentId: string;
  section: string;
  taughtVersion: number;
  pages: { start: number; end: number };
  /** The section's nodes so far; this answer's are added. */
  known: Map<string, SectionNode>;
  /** Whether the document's machine is in question (the link rules' scope test). */
  inMachine: boolean | null;
}

const pageIn = (v: unknown, fallback: number) => (typeof v === "number" && Number.isFinite(v) ? Math.trunc(v) : fallback);

export function answerStatements(ctx: AnswerContext, result: Record<string, unknown>): { statements: DbStatement[]; nodes: number } {
  const statements: DbStatement[] = [];
  const actor = currentActor();
  let nodes = 0;
  for (const raw of Array.isArray(result.nodes) ? result.nodes : []) {
    const n = objectOf(raw);
    const title = textOf(n.title).trim();
    if (title === "") continue;
    const nodeType = knownTypeOr(n.node_type, "fact");
    const start = pageIn(n.source_page_start, ctx.pages.start);
    const end = Math.max(start, pageIn(n.source_page_end, start));
    const format = (FORMATS.has(textOf(n.content_format)) ? textOf(n.content_format) : "markdown") as ContentFormat;
    const id = newId();
    const content = textOf(n.content);
    statements.push(
      statementOf(
        bridgeDb.insertInto("kb_nodes").values({
          id,
          org_id: ctx.orgId,
          document_id: ctx.documentId,
          node_type: nodeType,
          title,
          content,
          content_format: format,
          metadata: { ...contractMetadata(nodeType, n.metadata), origin: "deep_read", section: ctx.section },
          confidence: clampedConfidence(n.confidence, 0.8),
          status: "approved",
          source: "document_extraction",
          source_page_start: start,
          source_page_end: end,
          source_section: ctx.section,
          taught_version: ctx.taughtVersion,
          added_by: actor,
          changed_by: actor,
        }),
      ),
    );
    ctx.known.set(title.toLowerCase(), { id, title, node_type: nodeType, content: cut(content, 600), page: start });
    nodes++;
  }
  for (const raw of Array.isArray(result.links) ? result.links : []) {
    const l = objectOf(raw);
    const sourceTitle = textOf(l.source_title).trim();
    const targetTitle = textOf(l.target_title).trim();
    if (sourceTitle === "" || targetTitle === "") continue;
    const type = CANONICAL.has(textOf(l.link_type)) ? textOf(l.link_type) : "related";
    const source = ctx.known.get(sourceTitle.toLowerCase());
    const target = ctx.known.get(targetTitle.toLowerCase());
    if (!source || !target) {
      statements.push(
        statementOf(
          bridgeDb
            .insertInto("pending_kb_links")
            .values({ id: newId(), org_id: ctx.orgId, document_id: ctx.documentId, source_title: sourceTitle, target_title: targetTitle, link_type: type, section: ctx.section }),
        ),
      );
      continue;
    }
    if (source.id === target.id) continue;
    const description = textOf(l.description);
    const ruled = applyLinkRule({ type, rationale: description, source, target, inMachine: ctx.inMachine });
    if (ruled.type === null) {
      console.warn(`[extractionV2] link "${source.title}" -> "${target.title}" dropped: ${ruled.note}`);
      continue;
    }
    const [from, to] = ruled.reverse ? [target, source] : [source, target];
    statements.push(
      statementOf(
        insertLinkUnlessPresent({
          sourceId: from.id,
          targetId: to.id,
          type: ruled.type,
          origin: ruled.ruled ? "rule" : "extracted",
          description: [description, ruled.note].filter((t) => t !== "").join(" ") || null,
          documentId: ctx.documentId,
          page: from.page,
          aiSuggested: true,
        }),
      ),
    );
  }
  return { statements, nodes };
}
