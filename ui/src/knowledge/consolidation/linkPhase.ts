// Cross-links between the work list's nodes and their neighbours, proposed by
// the model in small groups and written through the link rules.
import { CANONICAL_LINK_TYPES } from "../../foundation/data";
import { writeCheckedLink } from "../links";
import { callLinkProposal } from "../reading/calls";
import { chunks, cut, textOf } from "../text";
import { loadNodes } from "./consolidationNodes";
import { nodeDigest, type ConsolidationNode } from "./nodeDigest";
import type { RunContext } from "./runContext";
import { similarIds } from "./similarIds";

const FOCUS_GROUP = 6;
const CANDIDATE_LIMIT = 6;
const CANDIDATE_MIN_SCORE = 0.45;
const MIN_CONFIDENCE = 0.6;
const CANONICAL = new Set<string>(CANONICAL_LINK_TYPES);

async function linkGroup(ctx: RunContext, focus: readonly ConsolidationNode[]): Promise<void> {
  const focusIds = new Set(focus.map((n) => n.id));
  const taken = new Set<string>();
  for (const node of focus)
    for (const id of await similarIds(node.id, CANDIDATE_LIMIT, CANDIDATE_MIN_SCORE)) if (!focusIds.has(id)) taken.add(id);
  if (taken.size === 0) return;
  const candidates = [...(await loadNodes(ctx.orgId, [...taken])).values()];
  if (candidates.length === 0) return;
  const answer = await ctx.budget.call(() =>
    callLinkProposal(
      focus.map((n) => nodeDigest(n, ctx.slotPaths)),
      candidates.map((n) => nodeDigest(n, ctx.slotPaths)),
    ),
  );
  const ends = new Set([...focusIds, ...candidates.map((n) => n.id)]);
  const links = Array.isArray(answer.result.links) ? (answer.result.links as Record<string, unknown>[]) : [];
  for (const l of links) {
    const source = textOf(l?.source_id);
    const target = textOf(l?.target_id);
    const type = textOf(l?.link_type);
    const confidence = typeof l?.confidence === "number" ? l.confidence : 0;
    if (confidence < MIN_CONFIDENCE || !CANONICAL.has(type) || !ends.has(source) || !ends.has(target)) continue;
    const write = await writeCheckedLink({
      sourceId: source,
      targetId: target,
      type,
      description: cut(textOf(l.rationale), 200),
      origin: "consolidation",
      scope: ctx.scope,
    });
    if (write.written) ctx.stats.links++;
  }
}

export async function linkPhase(ctx: RunContext, focusNodes: readonly ConsolidationNode[]): Promise<void> {
  for (const group of chunks(focusNodes, FOCUS_GROUP)) {
    if (!ctx.budget.left) break;
    try {
      await linkGroup(ctx, group);
    } catch (e) {
      console.warn("[consolidation] link batch failed (continuing)", e);
    }
  }
}
