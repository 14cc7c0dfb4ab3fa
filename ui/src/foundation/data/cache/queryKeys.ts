// Query keys: lists whose first element names the family, so that
// invalidating a prefix reaches every query of that family.

export const queryKeys = {
  kbNodes: {
    all: ["kb-nodes"] as const,
    list: (filters: object) => ["kb-nodes", "list", filters] as const,
    detail: (id: string) => ["kb-nodes", "detail", id] as const,
    tree: (id: string) => ["kb-nodes", "tree", id] as const,
  },
  kbDocuments: {
    all: ["kb-documents"] as const,
    detail: (id: string) => ["kb-documents", "detail", id] as const,
  },
  ontology: {
    all: ["ontology"] as const,
    tree: () => ["ontology", "tree"] as const,
    node: (id: string) => ["ontology", "detail", id] as const,
  },
  inferredFiles: {
    all: ["inferred-files"] as const,
    byEquipment: (id: string) => ["inferred-files", "by-equipment", id] as const,
    detail: (id: string) => ["inferred-files", "detail", id] as const,
    tree: () => ["inferred-files", "tree"] as const,
  },
  issues: { all: ["issues"] as const },
  featureRequests: { all: ["feature-requests"] as const },
  vendors: { all: ["vendors"] as const },
  dashboard: { all: ["dashboard"] as const },
};

export const investigationKeys = {
  all: (space: string) => ["investigations", space] as const,
  detail: (id: string) => ["investigations", "detail", id] as const,
  children: (id: string) => ["investigations", id, "children"] as const,
};

export const workspaceKeys = {
  all: ["workspace"] as const,
  list: (space: string, folder: string) => ["workspace", "list", space, folder] as const,
  file: (space: string, path: string) => ["workspace", "file", space, path] as const,
  search: (space: string, query: string) => ["workspace", "search", space, query] as const,
  binary: (space: string, path: string) => ["workspace", "binary", space, path] as const,
};

/** The families invalidated when a document reading settles. */
export const READING_FAMILIES = [
  "kb-documents",
  "kb-nodes",
  "extraction-jobs",
  "ontology",
  "system-indexes",
  "knowledge-index-rows",
] as const;
