// upstream_causes and predict: the causal walk up from a symptom to every
// cause that can reach it, grouped by mechanism class and held against the
// case's mechanism map, and down from a hypothesised cause to the effects it
// should also produce, the observable ones first.
import { MECHANISM_CLASSES, getMechanismMap } from "../cases";
import { boundCaseScope } from "../caseSearch/caseScope";
import { plural, textArg } from "../caseSearch/tools/arguments";
import { retrievalGate } from "../retrieval/retrievalGate";
import { toolFailure, toolSuccess } from "../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../tools/types";
import { causalWalk, chainDepth, cutNote, type ReachedNode } from "./causalWalk";
import { placeholders, readLinks } from "./linkRows";
import { CLASS_ORDER, mechanismClassOf } from "./mechanismClasses";
import { joinedNotes, startOfWalk, type WalkStart } from "./walkStart";

export const OBSERVABLE_TYPES = ["error_code", "defect_class", "signal", "parameter", "specification", "warning", "troubleshooting"] as const;
const CAUSES_NAMED_PER_CLASS = 3;

const SYMPTOM_REQUIRED = "symptom is required: the observed effect, by its name in the machine model (an error code, a defect, a reading).";
const CAUSE_REQUIRED = "cause is required: what the hypothesis blames, by its name in the machine model (a part, a setting, a condition).";
const NO_CAUSES =
  "No causal edges lead to this in the machine model yet. Causes come from the documents as they are read; reason from first principles and say so.";
const GROUPING_NOTE = "Grouped by Zelt from each cause's type and name: a guide for checking the map, not a fact.";
const NO_EFFECTS = "No effects of this are recorded in the machine model yet; derive the expected effects from first principles and say so.";

/** The gate, the blank check and the start, as both tools need them: the context's machine, else the case's. */
async function begin(tool: string, text: string, required: string, args: ToolArguments, ctx: ToolContext): Promise<{ start: WalkStart & { ok: true }; caseId: string | null } | ToolResult> {
  if (!text) return toolFailure(tool, required);
  const gate = await retrievalGate(ctx, tool, args);
  if (gate.refusal) return toolFailure(tool, gate.refusal);
  const bound = await boundCaseScope(ctx);
  const start = await startOfWalk(ctx.orgId, text, ctx.equipmentKey ?? bound.machine, false);
  if (!start.ok) return toolFailure(tool, start.error);
  return { start, caseId: bound.caseId };
}

const isResult = (v: unknown): v is ToolResult => typeof v === "object" && v !== null && "toolName" in v;

/** What the case's map leaves out among the classes that have causes here. */
async function mapComparison(caseId: string | null, byClass: ReadonlyMap<string, ReachedNode[]>): Promise<string | null> {
  if (!caseId) return null;
  const map = await getMechanismMap(caseId).catch(() => null);
  if (!map || map.mechanisms.length === 0) return null;
  const mapped = new Set(map.mechanisms.map((m) => m.mechanism_class));
  const missing = MECHANISM_CLASSES.filter((c) => byClass.has(c) && !mapped.has(c));
  if (missing.length === 0) return "Every class with causes here is in the mechanism map.";
  const listed = missing.map((c) => {
    const causes = byClass.get(c)!.slice(0, CAUSES_NAMED_PER_CLASS).map((n) => n.title).join(", ");
    return `${c} (the graph lists ${causes})`;
  });
  return `The mechanism map has nothing in ${listed.join("; ")}. Add these, or say why they cannot apply.`;
}

export async function upstreamCauses(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const NAME = "upstream_causes";
  const begun = await begin(NAME, textArg(args.symptom), SYMPTOM_REQUIRED, args, ctx);
  if (isResult(begun)) return begun;
  const { start, caseId } = begun;
  const walk = await causalWalk(ctx.orgId, start.node.id, "up", chainDepth(args.depth));
  const symptom = start.node.title;
  if (walk.reached.length === 0) return toolSuccess(NAME, { symptom, causes: [], note: joinedNotes([NO_CAUSES, ...start.notes]) });

  const groups = new Map<string, ReachedNode[]>();
  for (const cause of walk.reached) {
    const c = mechanismClassOf(cause.title, cause.node_type);
    groups.set(c, [...(groups.get(c) ?? []), cause]);
  }
  const byClass: Record<string, unknown[]> = {};
  for (const c of CLASS_ORDER.filter((c) => groups.has(c))) {
    byClass[c] = groups.get(c)!.map((n) => ({ cause: n.title, chain: n.chain, provenance: n.provenance, read_in: n.read_in }));
  }
  const total = walk.reached.length;
  const inferred = walk.reached.filter((n) => n.provenance === "inferred").length;
  const note = joinedNotes([
    ...start.notes,
    walk.cut && cutNote(total),
    GROUPING_NOTE,
    inferred > 0 && `${inferred} of ${total} chains include Zelt's own inference; verify them before relying on them.`,
    await mapComparison(caseId, groups),
  ]);
  return toolSuccess(NAME, { symptom, causes_total: total, by_class: byClass, note, status_line: `${plural(total, "cause", "causes")} upstream` });
}

/** For each reached node, the title of the first node it is measured by. */
async function measuredBy(space: string, ids: readonly string[]): Promise<Map<string, string>> {
  if (ids.length === 0) return new Map();
  const links = await readLinks(space, {
    where: `l.link_type = 'measured_by' AND l.source_node_id IN (${placeholders(ids)})`,
    params: [...ids],
    limit: ids.length * 4,
  });
  const first = new Map<string, string>();
  for (const link of links) if (!first.has(link.source)) first.set(link.source, link.targetTitle);
  return first;
}

export async function predict(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const NAME = "predict";
  const begun = await begin(NAME, textArg(args.cause), CAUSE_REQUIRED, args, ctx);
  if (isResult(begun)) return begun;
  const { start } = begun;
  const walk = await causalWalk(ctx.orgId, start.node.id, "down", chainDepth(args.depth));
  const via = await measuredBy(ctx.orgId, walk.reached.map((n) => n.id));
  const effects = walk.reached
    .map((n) => {
      const observeVia = via.get(n.id) ?? null;
      return {
        effect: n.title,
        kind: n.node_type,
        observable: (OBSERVABLE_TYPES as readonly string[]).includes(n.node_type) || observeVia !== null,
        observe_via: observeVia,
        chain: n.chain,
        provenance: n.provenance,
        read_in: n.read_in,
        depth: n.depth,
      };
    })
    .sort((a, b) => Number(b.observable) - Number(a.observable) || a.depth - b.depth);
  const cause = start.node.title;
  const hypothesis = textArg(args.hypothesis).toUpperCase();
  const note = joinedNotes([
    ...start.notes,
    walk.cut && cutNote(walk.reached.length),
    effects.length === 0
      ? NO_EFFECTS
      : `Each effect is a test: if ${cause} is the cause, the observable ones should be seen too; one clearly absent argues against it. Chains marked inferred are Zelt's own reasoning; verify them.`,
  ]);
  return toolSuccess(NAME, {
    cause,
    ...(hypothesis ? { hypothesis } : {}),
    effects,
    note,
    status_line: `${plural(effects.length, "effect", "effects")} predicted`,
  });
}
