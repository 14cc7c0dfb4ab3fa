// The tiers of what the space holds, from documents to past cases, and the
// words the assistant's answers name them by.

export const TIERS = ["documented", "taught", "expert", "lesson", "note", "case"] as const;
export type Tier = (typeof TIERS)[number];

export const TIER_LABEL: Readonly<Record<Tier, string>> = {
  documented: "documented",
  taught: "taught by you",
  expert: "expert statement",
  lesson: "lesson",
  note: "your note",
  case: "case",
};

export const KNOWLEDGE_TIERS: readonly Tier[] = ["documented", "taught", "expert", "lesson"];

/** A knowledge node's tier, from its type and whether the user verified it. */
export function nodeTier(nodeType: string, verifiedByUser: boolean): Tier {
  if (nodeType === "lesson") return "lesson";
  if (nodeType === "expert_statement") return "expert";
  return verifiedByUser ? "taught" : "documented";
}

/** A tier given by name or by its label; anything else means every tier. */
export function tierOf(value: unknown): Tier | null {
  if (typeof value !== "string") return null;
  const text = value.trim().toLowerCase();
  const byName = TIERS.find((t) => t === text);
  return byName ?? TIERS.find((t) => TIER_LABEL[t] === text) ?? null;
}
