// get_kb_node_detail: a knowledge node read in full by its title, alias or
// id, on the conversation's machine first; a name with several meanings gives
// each, labelled, and a miss the closest few, so the model can say which.
import { cut } from "../../../knowledge/text";
import { boundCaseScope } from "../../caseSearch/caseScope";
import { describeElsewhere, describeUnresolved, resolveNodeName, type NamedNode, type NodeMatch } from "../../tools/nodeNames";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { textArgument } from "../toolArguments";
import { nodeFacts, nodeRows } from "./nodeFacts";

const NAME = "get_kb_node_detail";
export const DETAIL_CONTENT_CHARS = 1500;
export const MAX_CLOSEST = 3;

const MATCH_WORDS: Readonly<Record<NodeMatch, string>> = {
  id: "by id",
  title: "exact",
  alias: "by an alias",
  closest: "closest",
};

const cutWithEllipsis = (text: string, max: number) => {
  const kept = cut(text, max);
  return kept.length < text.length ? `${kept}…` : text;
};

export async function getKbNodeDetail(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const title = textArgument(args.title);
  if (title === "") return toolFailure(NAME, "Title is required");
  const resolution = await resolveNodeName(ctx.orgId, title, { equipmentKey: ctx.equipmentKey ?? null });
  const { name, node, match, meanings, candidates } = resolution;
  let picked: { node: NamedNode; match: string }[];
  if (node) picked = [{ node, match: MATCH_WORDS[match ?? "title"] }];
  else if (meanings.length > 0) {
    const label = `one of ${meanings.length} meanings of "${name}": say which one you mean`;
    picked = meanings.map((m) => ({ node: m, match: label }));
  } else {
    const label = `closest; nothing is named "${name}"`;
    picked = candidates.slice(0, MAX_CLOSEST).map((c) => ({ node: c, match: label }));
  }
  if (picked.length === 0) return toolFailure(NAME, describeUnresolved(resolution));

  const [rows, { scope }] = await Promise.all([nodeRows(picked.map((p) => p.node.id)), boundCaseScope(ctx)]);
  const nodes = picked.flatMap(({ node: n, match: how }) => {
    const row = rows.get(n.id);
    if (!row) return [];
    const { applies: _applies, ...facts } = nodeFacts(row, scope);
    return [
      {
        id: n.id,
        title: row.title,
        match: how,
        content: cutWithEllipsis(row.content, DETAIL_CONTENT_CHARS),
        type: row.node_type,
        source_section: row.source_section,
        machine: n.machineName ?? n.machine,
        machine_area: n.area,
        confidence: row.confidence,
        ...facts,
      },
    ];
  });
  const elsewhere = describeElsewhere(resolution);
  return toolSuccess(NAME, elsewhere ? { nodes, note: elsewhere } : nodes);
}
