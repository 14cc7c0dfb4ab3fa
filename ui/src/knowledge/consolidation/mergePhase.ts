// Duplicates of the work list's nodes: pairs by equal title and by embedding
// similarity, vetoed by the hard rules (a value conflict becomes a link), the
// rest judged by the model in groups and folded by the native merge.
import { mergeKbNodes } from "../../foundation/native";
import { writeCheckedLink } from "../links";
import { callMergeReview } from "../reading/calls";
import { chunks, textOf } from "../text";
import { loadNodes, organisationTitles, titleKey } from "./consolidationNodes";
import { mergeVeto } from "./mergeVeto";
import { chooseCanonical, nodeDigest, type ConsolidationNode } from "./nodeDigest";
import type { RunContext } from "./runContext";
import { similarIds } from "./similarIds";

const MAX_PAIRS = 200;
const REVIEW_GROUP = 10;
const SIMILAR_LIMIT = 3;
const SIMILAR_MIN_SCORE = 0.86;

type Pair = [string, string];

async function candidatePairs(ctx: RunContext, list: readonly ConsolidationNode[]): Promise<Pair[]> {
  const byTitle = new Map<string, string[]>();
  for (const n of await organisationTitles(ctx.orgId)) {
    const key = titleKey(n.title);
    if (key !== "") byTitle.set(key, [...(byTitle.get(key) ?? []), n.id]);
  }
  const pairs: Pair[] = [];
  const seen = new Set<string>();
  const add = (a: string, b: string) => {
    const key = a < b ? `${a}\n${b}` : `${b}\n${a}`;
    if (a === b || seen.has(key) || pairs.length >= MAX_PAIRS) return;
    seen.add(key);
    pairs.push([a, b]);
  };
  for (const node of list) {
    if (pairs.length >= MAX_PAIRS) break;
    for (const other of byTitle.get(titleKey(node.title)) ?? []) add(node.id, other);
    if (pairs.length >= MAX_PAIRS) break;
    for (const other of await similarIds(node.id, SIMILAR_LIMIT, SIMILAR_MIN_SCORE)) add(node.id, other);
  }
  return pairs;
}

/** The ids folded into another node in this run. */
export async function mergePhase(ctx: RunContext, list: readonly ConsolidationNode[]): Promise<Set<string>> {
  const merged = new Set<string>();
  const pairs = await candidatePairs(ctx, list);
  if (pairs.length === 0) return merged;
  const nodes = await loadNodes(ctx.orgId, pairs.flat());

  const reviewed: [ConsolidationNode, ConsolidationNode][] = [];
  for (const [listedId, otherId] of pairs) {
    const a = nodes.get(listedId);
    const b = nodes.get(otherId);
    // A candidate of another organisation, or one merged already, is no pair.
    if (!a || !b) continue;
    const veto = mergeVeto(a, b);
    if (!veto.vetoed) {
      reviewed.push([a, b]);
      continue;
    }
    if (!veto.conflict) continue;
    const write = await writeCheckedLink({
      sourceId: a.id,
      targetId: b.id,
      type: "conflicts_with",
      description: "Same topic, different values (possible doc-revision conflict)",
      origin: "consolidation",
      scope: ctx.scope,
    });
    if (write.written) ctx.stats.conflicts++;
  }

  for (const group of chunks(reviewed, REVIEW_GROUP)) {
    if (!ctx.budget.left) break;
    const answer = await ctx.budget.call(() =>
      callMergeReview(group.map(([a, b]) => ({ a: nodeDigest(a, ctx.slotPaths), b: nodeDigest(b, ctx.slotPaths) }))),
    );
    const decisions = Array.isArray(answer.result.decisions) ? (answer.result.decisions as Record<string, unknown>[]) : [];
    for (const d of decisions) {
      if (d?.same_entity !== true) continue;
      const a = nodes.get(textOf(d.a_id));
      const b = nodes.get(textOf(d.b_id));
      if (!a || !b || a.id === b.id || merged.has(a.id) || merged.has(b.id)) continue;
      const { canonical, duplicate } = chooseCanonical(a, b, textOf(d.canonical));
      try {
        const outcome = (await mergeKbNodes(canonical.id, duplicate.id)) as { merged?: unknown } | null;
        if (outcome?.merged === true) {
          ctx.stats.merges++;
          merged.add(duplicate.id);
        }
      } catch (e) {
        console.warn("[consolidation] merge failed", e);
      }
    }
  }
  return merged;
}
