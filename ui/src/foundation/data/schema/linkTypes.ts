// The two vocabularies of knowledge links that several features share.

export const CANONICAL_LINK_TYPES = [
  "related",
  "references",
  "depends_on",
  "contradicts",
  "supersedes",
  "part_of",
  "connects_to",
  "causes",
  "resolves",
  "requires",
  "contains",
  "supplies",
  "controls",
  "mitigates",
  "conflicts_with",
  "measured_by",
] as const;
export type CanonicalLinkType = (typeof CANONICAL_LINK_TYPES)[number];

/** The link types that say one thing brings about, prevents or governs another. */
export const CAUSAL_LINK_TYPES = ["causes", "mitigates", "depends_on", "controls", "measured_by", "requires"] as const satisfies readonly CanonicalLinkType[];
