// The checked write every front-end link goes through: ends that exist, no
// statement ends, the machine's scope, the link rules, and no duplicates.
import { applyLinkRule } from "./ruleLink";
import { inScope, loadEnds, type LinkEnd } from "./ends";
import { findLink, insertLinkOnce } from "./linkRows";

export interface CheckedLink {
  sourceId: string;
  targetId: string;
  type: string;
  description?: string | null;
  origin: string;
  /** The machine scope of the reading; null when no machine is in question. */
  scope: ReadonlySet<string> | null;
  documentId?: string | null;
  page?: number | null;
  /** Ends loaded already, by id. */
  ends?: ReadonlyMap<string, LinkEnd>;
}

export interface CheckedWrite {
  written: boolean;
  /** The type after the rules; null when refused. */
  type: string | null;
  note: string;
}

const STATEMENT_TYPE = "expert_statement";

export async function writeCheckedLink(link: CheckedLink): Promise<CheckedWrite> {
  if (link.sourceId === link.targetId) return { written: false, type: link.type, note: "a link to itself" };
  const ends = link.ends ?? (await loadEnds([link.sourceId, link.targetId]));
  const source = ends.get(link.sourceId);
  const target = ends.get(link.targetId);
  if (!source || !target) return { written: false, type: link.type, note: "an end does not exist" };
  if (source.node_type === STATEMENT_TYPE || target.node_type === STATEMENT_TYPE)
    return { written: false, type: link.type, note: "an expert statement takes no links" };

  const ruled = applyLinkRule({
    type: link.type,
    rationale: link.description ?? "",
    source,
    target,
    inMachine: inScope(link.scope, source, target),
  });
  if (ruled.type === null) {
    console.warn(`[links] refused ${link.type} "${source.title}" -> "${target.title}": ${ruled.note}`);
    return { written: false, type: null, note: ruled.note };
  }

  const [from, to] = ruled.reverse ? [target, source] : [source, target];
  if (await findLink(from.id, to.id, ruled.type)) return { written: false, type: ruled.type, note: ruled.note };

  const description = [link.description?.trim() ?? "", ruled.note].filter((t) => t !== "").join(" ");
  const written = await insertLinkOnce({
    sourceId: from.id,
    targetId: to.id,
    type: ruled.type,
    origin: ruled.ruled ? "rule" : link.origin,
    description: description === "" ? null : description,
    documentId: link.documentId ?? null,
    page: link.page ?? null,
  });
  return { written, type: ruled.type, note: ruled.note };
}
