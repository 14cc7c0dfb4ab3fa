// How complete a node's and a machine's knowledge is against the contract,
// and the missing pieces worth asking the user about, most load-bearing first.
import { contractOf, INFORMATION_CONTRACT, TYPE_PLURALS } from "./informationContract";

export interface NodeLink {
  linkType: string;
  direction: "in" | "out";
}

export interface ContractGap {
  kind: "field" | "relation";
  key: string;
  label: string;
  required: boolean;
  hint?: string;
}

export interface Completeness {
  score: number;
  requiredTotal: number;
  requiredPresent: number;
  gaps: ContractGap[];
}

/** A node as the contract measures it. */
export interface ContractNode {
  id: string;
  title: string;
  nodeType: string;
  metadata: Record<string, unknown>;
  links: readonly NodeLink[];
  degree: number;
  spineSlotId?: string | null;
}

/** A field holds a value when it is a non-empty list or non-blank text. */
export const hasValue = (v: unknown): boolean =>
  (Array.isArray(v) && v.length > 0) || (typeof v === "string" && v.trim() !== "");

export function contractCompleteness(nodeType: string, metadata: Record<string, unknown>, links: readonly NodeLink[]): Completeness {
  const contract = contractOf(nodeType);
  if (!contract) return { score: 1, requiredTotal: 0, requiredPresent: 0, gaps: [] };
  let requiredTotal = 0;
  let requiredPresent = 0;
  const gaps: ContractGap[] = [];
  for (const f of contract.fields) {
    const present = hasValue(metadata[f.key]);
    if (f.required) requiredTotal++;
    if (f.required && present) requiredPresent++;
    if (!present) gaps.push({ kind: "field", key: f.key, label: f.label, required: f.required, ...(f.hint ? { hint: f.hint } : {}) });
  }
  for (const r of contract.relations) {
    const present = links.some((l) => l.linkType === r.linkType && l.direction === r.direction);
    if (r.required) requiredTotal++;
    if (r.required && present) requiredPresent++;
    if (!present) gaps.push({ kind: "relation", key: r.linkType, label: r.label, required: r.required });
  }
  return { score: requiredTotal === 0 ? 1 : requiredPresent / requiredTotal, requiredTotal, requiredPresent, gaps };
}

export interface GapQuestion {
  node: Pick<ContractNode, "id" | "title" | "nodeType">;
  gap: ContractGap;
  rank: number;
  question: string;
  sourceHint?: string;
}

/** Missing required fields and relations, ranked by the type's priority and how connected the node is. */
export function contractGaps(nodes: readonly ContractNode[]): GapQuestion[] {
  const out: GapQuestion[] = [];
  for (const n of nodes) {
    const contract = contractOf(n.nodeType);
    if (!contract) continue;
    const rank = contract.priority * (1 + Math.log(1 + Math.max(0, n.degree)));
    for (const gap of contractCompleteness(n.nodeType, n.metadata, n.links).gaps) {
      if (!gap.required) continue;
      out.push({
        node: { id: n.id, title: n.title, nodeType: n.nodeType },
        gap,
        rank,
        question: `The documents describe "${n.title}" but not ${gap.label}. Do you know?`,
        ...(gap.kind === "field" && gap.hint ? { sourceHint: gap.hint } : {}),
      });
    }
  }
  return out.sort((a, b) => b.rank - a.rank);
}

export interface ContractSummary {
  score: number;
  contractNodes: number;
  byType: { nodeType: string; count: number; avgScore: number }[];
}

const measured = (nodeType: string): boolean => {
  const c = contractOf(nodeType);
  return !!c && c.fields.length + c.relations.length > 0 && [...c.fields, ...c.relations].some((x) => x.required);
};

export function contractSummary(nodes: readonly ContractNode[]): ContractSummary {
  const byType = new Map<string, { count: number; total: number }>();
  let total = 0;
  let counted = 0;
  for (const n of nodes) {
    if (!measured(n.nodeType)) continue;
    const score = contractCompleteness(n.nodeType, n.metadata, n.links).score;
    const t = byType.get(n.nodeType) ?? { count: 0, total: 0 };
    t.count++;
    t.total += score;
    byType.set(n.nodeType, t);
    total += score;
    counted++;
  }
  return {
    score: counted === 0 ? 0 : total / counted,
    contractNodes: counted,
    byType: [...byType.entries()]
      .map(([nodeType, t]) => ({ nodeType, count: t.count, avgScore: t.total / t.count }))
      .sort((a, b) => b.count - a.count),
  };
}

const percent = (x: number) => Math.round(x * 100);

export function completenessText(summary: ContractSummary): string {
  if (summary.contractNodes === 0) return "";
  let lowest: ContractSummary["byType"][number] | null = null;
  for (const t of summary.byType) if (t.count >= 2 && (!lowest || t.avgScore < lowest.avgScore)) lowest = t;
  const head = `contract completeness ${percent(summary.score)}%`;
  if (!lowest || lowest.avgScore >= 0.99) return head;
  return `${head} (${TYPE_PLURALS[lowest.nodeType] ?? lowest.nodeType}: ${percent(lowest.avgScore)}% complete)`;
}

/** Every contract type, for callers that list them. */
export const CONTRACT_TYPES = Object.keys(INFORMATION_CONTRACT);
