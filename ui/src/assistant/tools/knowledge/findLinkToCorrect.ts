// Which link correct_edge means: the relation checked, both ends resolved by
// name (the conversation's machine first), and exactly one link of that
// relation between them found. The same check runs when the card is shown and
// again when the approved call runs, since the links may change between.
import { bridgeDb } from "../../../foundation/data";
import { describeUnresolved, nodeLabel, resolveNodeName, type NamedNode } from "../nodeNames";
import type { ToolArguments, ToolContext } from "../types";
import { argText } from "./toolArgs";

/** The relations a link may be corrected to, in the order the model is told them. */
export const CORRECTABLE_RELATIONS = [
  "causes", "mitigates", "requires", "controls", "depends_on", "measured_by", "resolves", "part_of", "contains",
  "connects_to", "supplies", "related", "references", "contradicts", "conflicts_with",
] as const;
export const NO_LINK = "none";
const PAIRS_LISTED = 5;

export const SUPERSEDES_REFUSAL =
  'A "supersedes" link belongs to a correction and changes only with it (correct_node); correct_edge does not touch it.';

export interface LinkToCorrect {
  linkId: string;
  from: NamedNode;
  to: NamedNode;
  relation: string;
  newRelation: string;
  reason: string;
}

type Found = { ok: true; link: LinkToCorrect } | { ok: false; refusal: string };
const refuse = (refusal: string): Found => ({ ok: false, refusal });

/** The chosen node and the same name elsewhere, or every meaning and the same name elsewhere; null when nothing is named so. */
async function candidatesFor(orgId: string, name: string, equipmentKey: string | undefined): Promise<NamedNode[] | string> {
  const resolution = await resolveNodeName(orgId, name, { equipmentKey: equipmentKey ?? null });
  if (resolution.node) return [resolution.node, ...resolution.elsewhere];
  if (resolution.meanings.length > 0) return [...resolution.meanings, ...resolution.elsewhere];
  return describeUnresolved(resolution);
}

interface LinkRow {
  id: string;
  source_node_id: string | null;
  target_node_id: string | null;
  link_type: string | null;
}

function linksBetween(fromIds: readonly string[], toIds: readonly string[], relation?: string): Promise<LinkRow[]> {
  let query = bridgeDb.selectFrom("kb_links").select(["id", "source_node_id", "target_node_id", "link_type"]);
  if (relation) query = query.where("link_type", "=", relation).where("source_node_id", "in", [...fromIds]).where("target_node_id", "in", [...toIds]);
  else
    query = query.where((eb) =>
      eb.or([
        eb.and([eb("source_node_id", "in", [...fromIds]), eb("target_node_id", "in", [...toIds])]),
        eb.and([eb("source_node_id", "in", [...toIds]), eb("target_node_id", "in", [...fromIds])]),
      ]),
    );
  return query.orderBy("created_at").orderBy("id").execute();
}

export async function findLinkToCorrect(args: ToolArguments, context: ToolContext): Promise<Found> {
  const relation = argText(args, "relation").toLowerCase();
  const newRelation = argText(args, "new_relation").toLowerCase();
  const reason = argText(args, "reason");
  if (!relation || !newRelation || !reason) return refuse("from, relation, to, new_relation and reason are all required");
  if (newRelation !== NO_LINK && !(CORRECTABLE_RELATIONS as readonly string[]).includes(newRelation))
    return refuse(`new_relation must be one of: ${CORRECTABLE_RELATIONS.join(", ")}, or none`);
  if (newRelation === relation) return refuse("new_relation is the same as relation; nothing to correct");
  if (relation === "supersedes") return refuse(SUPERSEDES_REFUSAL);

  const ends: NamedNode[][] = [];
  for (const end of ["from", "to"] as const) {
    const name = argText(args, end);
    if (!name) return refuse(`${end} is required`);
    const found = await candidatesFor(context.orgId, name, context.equipmentKey);
    if (typeof found === "string") return refuse(`${end}: ${found}`);
    ends.push(found);
  }
  const [froms, tos] = ends as [NamedNode[], NamedNode[]];
  const byId = new Map([...froms, ...tos].map((n) => [n.id, n]));
  const links = await linksBetween(froms.map((n) => n.id), tos.map((n) => n.id), relation);
  const first = links.find((l) => l.source_node_id === froms[0]!.id && l.target_node_id === tos[0]!.id);
  const link = first ?? (links.length === 1 ? links[0] : undefined);
  if (link) {
    return { ok: true, link: { linkId: link.id, from: byId.get(link.source_node_id ?? "")!, to: byId.get(link.target_node_id ?? "")!, relation, newRelation, reason } };
  }
  if (links.length > 1) {
    const pairs = links
      .slice(0, PAIRS_LISTED)
      .map((l) => `${nodeLabel(byId.get(l.source_node_id ?? "")!)} to ${nodeLabel(byId.get(l.target_node_id ?? "")!)}`);
    return refuse(`There is a "${relation}" link between these names on more than one machine: ${pairs.join("; ")}. Call again with the ids of the one to correct.`);
  }
  const others = await linksBetween(froms.map((n) => n.id), tos.map((n) => n.id));
  const title = (id: string | null) => byId.get(id ?? "")?.title ?? "";
  const between =
    others.length > 0
      ? ` Links between them: ${others.map((l) => `${title(l.source_node_id)} ${l.link_type ?? ""} ${title(l.target_node_id)}`).join("; ")}.`
      : " There is no link between them.";
  return refuse(`No "${relation}" link from "${froms[0]!.title}" to "${tos[0]!.title}".${between}`);
}

/** The approval-time check: the refusal, or nothing when the link is found. */
export async function checkLinkToCorrect(args: ToolArguments, context: ToolContext): Promise<string | null> {
  const found = await findLinkToCorrect(args, context);
  return found.ok ? null : found.refusal;
}
