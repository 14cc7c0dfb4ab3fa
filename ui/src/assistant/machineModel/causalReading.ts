// How a causal link reads, which end is the cause, and where its knowledge
// came from. causes, controls and mitigates run from cause (source) to effect
// (target); depends_on, requires and measured_by the other way: the source
// depends on, requires or is measured by its target, which is the cause.
import { CAUSAL_LINK_TYPES } from "../../foundation/data";

export type CausalType = (typeof CAUSAL_LINK_TYPES)[number];

export const FORWARD_CAUSAL_TYPES = ["causes", "controls", "mitigates"] as const satisfies readonly CausalType[];
export const BACKWARD_CAUSAL_TYPES = ["depends_on", "requires", "measured_by"] as const satisfies readonly CausalType[];

export const isCausalType = (type: string): type is CausalType => (CAUSAL_LINK_TYPES as readonly string[]).includes(type);
const runsForward = (type: string): boolean => (FORWARD_CAUSAL_TYPES as readonly string[]).includes(type);

export interface LinkEnds {
  type: string;
  source: string;
  target: string;
}

/** The cause and the effect a causal link joins. */
export function causeAndEffect<T extends LinkEnds>(link: T): { cause: string; effect: string } {
  return runsForward(link.type) ? { cause: link.source, effect: link.target } : { cause: link.target, effect: link.source };
}

/** The link as a sentence, from its source's title to its target's. */
export function causalReading(type: string, source: string, target: string): string {
  switch (type) {
    case "mitigates":
      return `${source} mitigates ${target} (losing it lets it happen)`;
    case "depends_on":
      return `${source} depends on ${target}`;
    case "measured_by":
      return `${source} is measured by ${target} (a fault of it shows as ${source})`;
    case "causes":
    case "controls":
    case "requires":
      return `${source} ${type} ${target}`;
    default:
      return `${source} ${type.replaceAll("_", " ")} ${target}`;
  }
}

export type Provenance = "inferred" | "taught" | "extracted";

/** Links Zelt made itself (consolidation, the link rules) are inferred; the user's own are taught. */
export function hopProvenance(origin: string | null): Provenance {
  if (origin === "consolidation" || origin === "rule") return "inferred";
  if (origin === "user") return "taught";
  return "extracted";
}

/** A chain is as weak as its weakest hop: inferred over taught over extracted. */
export function chainProvenance(hops: readonly Provenance[]): Provenance {
  if (hops.includes("inferred")) return "inferred";
  if (hops.includes("taught")) return "taught";
  return "extracted";
}

/** Where a hop was read: the document and its page. */
export function readIn(document: string | null, page: number | null): string | null {
  if (!document) return null;
  return page !== null ? `${document}, p.${page}` : document;
}
