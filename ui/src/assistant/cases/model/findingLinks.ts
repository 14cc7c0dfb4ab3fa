// What a finding says about a hypothesis, as the model sends it: a relation
// and a strength (moderate unless said), checked with texts that list the
// allowed words.
import { RELATIONS, STRENGTHS, type Finding, type FindingLink, type Relation, type Strength } from "./caseTypes";

export const LINK_SHAPE = '{"hypothesis": "H1", "relation": "supports|refutes|neutral", "strength": "weak|moderate|strong"}';

const isOneOf = <T extends string>(values: readonly T[], v: unknown): v is T => (values as readonly unknown[]).includes(v);
const word = (v: unknown) => (typeof v === "string" ? v.trim().toLowerCase() : v);

/** The relation and strength of a sent link, or the text of what is wrong. */
export function linkTerms(item: Record<string, unknown>): { relation: Relation; strength: Strength } | { error: string } {
  const relation = word(item.relation);
  if (!isOneOf(RELATIONS, relation)) return { error: `relation must be one of: ${RELATIONS.join(", ")}` };
  const strength = item.strength === undefined || item.strength === null || item.strength === "" ? "moderate" : word(item.strength);
  if (!isOneOf(STRENGTHS, strength)) return { error: `strength must be one of: ${STRENGTHS.join(", ")}` };
  return { relation, strength };
}

/** The finding with `link` added, replacing its earlier link to the same hypothesis. */
export function withLink(finding: Finding, link: FindingLink): Finding {
  const links = (finding.links ?? []).filter((l) => l.hypothesis !== link.hypothesis);
  return { ...finding, links: [...links, link] };
}
