// The hard rules that keep two nodes apart whatever a model says: statements,
// other generations, other kinds of thing, and above all other values (two
// revisions of a rated value that disagree are a conflict, not a duplicate).
import { RATED_VALUE_TYPE } from "../contract/informationContract";
import { validForOf } from "../families";
import { objectOf, textOf } from "../text";

export interface VetoNode {
  id: string;
  node_type: string;
  content: string;
  metadata: unknown;
  verified: boolean;
}

export interface MergeVeto {
  vetoed: boolean;
  reason: string | null;
  /** The two state different values for one thing. */
  conflict: boolean;
}

const MERGEABLE_ACROSS_TYPES = new Set(["component", "subsystem", "sw_module", "signal", "parameter"]);
const VALUE_TYPES = new Set([RATED_VALUE_TYPE, "parameter", "fact", "error_code", "warning"]);

/** The value fields of a type, each with whether it is primary. */
const VALUE_FIELDS: Readonly<Record<string, readonly [string, boolean][]>> = {
  [RATED_VALUE_TYPE]: [["value", true], ["unit", false], ["tolerance", false]],
  parameter: [["default", true], ["range", true]],
};

const normalised = (text: string) => text.replace(/\s+/g, "").replace(/,/g, ".").toLowerCase();

function fieldText(value: unknown): string {
  if (value === undefined || value === null) return "";
  const text = typeof value === "string" || typeof value === "number" ? textOf(value) : JSON.stringify(value);
  return normalised(text);
}

export type ContractComparison = "conflict" | "match" | "unknown";

export function compareContractValues(a: VetoNode, b: VetoNode): ContractComparison {
  const fields = new Map<string, boolean>();
  for (const type of [a.node_type, b.node_type])
    for (const [key, primary] of VALUE_FIELDS[type] ?? []) fields.set(key, (fields.get(key) ?? false) || primary);
  const ma = objectOf(a.metadata);
  const mb = objectOf(b.metadata);
  if (fields.size === 0 || Object.keys(ma).length === 0 || Object.keys(mb).length === 0) return "unknown";
  let match = false;
  for (const [key, primary] of fields) {
    const va = fieldText(ma[key]);
    const vb = fieldText(mb[key]);
    if (va === "" || vb === "") continue;
    if (va !== vb) return "conflict";
    if (primary) match = true;
  }
  return match ? "match" : "unknown";
}

const NUMBER = /[+\-±]?\d+(?:[.,]\d+)?(?:\s?(?:[a-zµμ°Ω]{1,6}|%))?/giu;

/** Every number with its unit in a text, normalised ("2,0 nA" is "2.0na"). */
export function numbersIn(text: string): Set<string> {
  return new Set([...text.matchAll(NUMBER)].map((m) => normalised(m[0])));
}

function applicabilityKey(metadata: unknown): string {
  const vf = validForOf(metadata);
  if (!vf) return "";
  const sorted = (list: readonly string[]) => [...list].map((s) => s.toLowerCase()).sort();
  return JSON.stringify([sorted(vf.generations), vf.software_from, vf.software_to, sorted(vf.options)]);
}

const veto = (reason: string, conflict = false): MergeVeto => ({ vetoed: true, reason, conflict });
const NO_VETO: MergeVeto = { vetoed: false, reason: null, conflict: false };

export function mergeVeto(a: VetoNode, b: VetoNode): MergeVeto {
  if (a.id === b.id) return veto("same node");
  if (a.node_type === "expert_statement" || b.node_type === "expert_statement") return veto("expert statements are never merged");
  if (applicabilityKey(a.metadata) !== applicabilityKey(b.metadata)) return veto("valid for different generations, software or options");
  if (a.node_type !== b.node_type && !(MERGEABLE_ACROSS_TYPES.has(a.node_type) && MERGEABLE_ACROSS_TYPES.has(b.node_type)))
    return veto(`type mismatch: ${a.node_type} vs ${b.node_type}`);
  if (a.verified && b.verified) return veto("both user-verified");
  if (VALUE_TYPES.has(a.node_type) || VALUE_TYPES.has(b.node_type)) {
    const contract = compareContractValues(a, b);
    if (contract === "conflict") return veto("contract value fields differ", true);
    if (contract === "unknown") {
      const na = numbersIn(a.content);
      const nb = numbersIn(b.content);
      if (na.size > 0 && nb.size > 0) {
        const common = [...na].filter((n) => nb.has(n)).length;
        if (common === 0) return veto("numeric values differ", true);
        if (common !== na.size || common !== nb.size) return veto("value sets differ partially");
      }
    }
  }
  return NO_VETO;
}
