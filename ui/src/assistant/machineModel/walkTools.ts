// find_related, traverse_causal and find_path: walks over the machine model
// from a named entity, behind the retrieval gate, each answer saying where
// its links were read and how much of the picture it is.
import { retrievalGate } from "../retrieval/retrievalGate";
import { countArg, plural, textArg } from "../caseSearch/tools/arguments";
import { toolFailure, toolSuccess } from "../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../tools/types";
import { pathBetween } from "./findPath";
import { linkTypesOf, relatedLinks, RELATED_DEPTH, MAX_RELATIONS } from "./findRelated";
import { causalHops, CAUSAL_DEPTH, type Direction } from "./traverseCausal";
import { joinedNotes, startOfWalk } from "./walkStart";

const NO_CAUSAL_EDGES =
  "No causal edges recorded for this entity yet. Causal links come from document extraction; consider read_document_region on the relevant error/troubleshooting section, or reason from first principles and say so.";
const NO_PATH =
  "No connection chain found in the current machine model. The link may exist physically but has not been extracted yet: consider read_document_region on schematic or interconnect sections.";

async function gated(tool: string, args: ToolArguments, ctx: ToolContext): Promise<ToolResult | null> {
  const gate = await retrievalGate(ctx, tool, args);
  return gate.refusal ? toolFailure(tool, gate.refusal) : null;
}

export async function findRelated(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const NAME = "find_related";
  const refused = await gated(NAME, args, ctx);
  if (refused) return refused;
  const entity = textArg(args.entity);
  const start = await startOfWalk(ctx.orgId, entity, ctx.equipmentKey ?? null, true);
  if (!start.ok) return toolFailure(NAME, start.error);
  const linkType = textArg(args.link_type) || null;
  const relations = await relatedLinks(ctx.orgId, start.node.id, linkType, countArg(args.depth, RELATED_DEPTH));
  const shownStart = { id: start.node.id, title: start.node.title, node_type: start.node.nodeType };
  if (linkType && relations.length === 0) {
    const present = (await linkTypesOf(start.node.id)).join(", ") || "none";
    const note = `No "${linkType}" links from this entity. Link types present: ${present}. Retry without link_type or with one of these.`;
    return toolSuccess(NAME, { start: shownStart, relations: [], note: joinedNotes([note, ...start.notes]) });
  }
  const note = joinedNotes(start.notes);
  return toolSuccess(NAME, { start: shownStart, relations: relations.slice(0, MAX_RELATIONS), ...(note ? { note } : {}) });
}

const DIRECTIONS: readonly Direction[] = ["downstream", "upstream", "both"];

export async function traverseCausal(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const NAME = "traverse_causal";
  const refused = await gated(NAME, args, ctx);
  if (refused) return refused;
  const start = await startOfWalk(ctx.orgId, textArg(args.entity), ctx.equipmentKey ?? null, true);
  if (!start.ok) return toolFailure(NAME, start.error);
  const given = textArg(args.direction).toLowerCase();
  const direction = DIRECTIONS.find((d) => d === given) ?? "both";
  const hops = await causalHops(ctx.orgId, start.node.id, direction, countArg(args.depth, CAUSAL_DEPTH));
  const entity = start.node.title;
  if (hops.length === 0) return toolSuccess(NAME, { entity, chains: [], note: joinedNotes([NO_CAUSAL_EDGES, ...start.notes]) });

  const documented = hops.filter((h) => h.provenance !== "inferred").length;
  const notes = [
    documented === 0 &&
      `No documented causal path from this entity: all ${hops.length} hops are Zelt's own inference, not read in a document. Treat them as candidates to verify.`,
    hops.length <= 2 &&
      `Only ${plural(hops.length, "causal edge is", "causal edges are")} recorded around this entity (${documented} documented). This is not a complete picture of its causes.`,
    ...start.notes,
  ];
  const note = joinedNotes(notes);
  return toolSuccess(NAME, { entity, direction, chains: hops, ...(note ? { note } : {}) });
}

export async function findPath(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const NAME = "find_path";
  const refused = await gated(NAME, args, ctx);
  if (refused) return refused;
  const from = await startOfWalk(ctx.orgId, textArg(args.from_entity), ctx.equipmentKey ?? null, true);
  if (!from.ok) return toolFailure(NAME, `from_entity: ${from.error}`);
  const to = await startOfWalk(ctx.orgId, textArg(args.to_entity), from.node.machine, true);
  if (!to.ok) return toolFailure(NAME, `to_entity: ${to.error}`);
  const path = await pathBetween(ctx.orgId, from.node.id, to.node.id);
  const startNotes = [...from.notes, ...to.notes];
  if (!path) return toolSuccess(NAME, { path: null, note: joinedNotes([NO_PATH, ...startNotes]) });
  const note = joinedNotes(startNotes);
  return toolSuccess(NAME, { from: from.node.title, to: to.node.title, hops: path.length, path, ...(note ? { note } : {}) });
}
