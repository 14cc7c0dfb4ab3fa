// What the ontology-node and inferred-file tabs say.
export const ONTOLOGY_TEXTS = {
  heading: "Ontology Node",
  notFound: "Node not found.",
  otherSpace: "This is in another space. Switch to that space to open it.",
  subtitle: (type: string, description: string | null) => `${type}${description ? ` · ${description}` : ""}`,
  type: "Type",
  description: "Description",
  knowledge: (n: number) => `Knowledge (${n})`,
  noKnowledge: "No extracted knowledge linked to this node yet.",
} as const;

export const INFERRED_TEXTS = {
  heading: "Inferred File",
  notFound: "File not found.",
  otherSpace: "This file is in another space. Switch to that space to open it.",
  equipment: "Equipment",
  path: (equipment: string, path: string) => `${equipment} / ${path}`,
  inferred: "AI-Inferred",
  auto: "Auto-generated",
  edited: "Human-edited",
  sources: "Sources: ",
  updated: "Updated: ",
  edit: "Edit (coming soon)",
  approve: "Approve (coming soon)",
  regenerate: "Regenerate (coming soon)",
} as const;
