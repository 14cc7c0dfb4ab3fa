// The synced tables in the user's words.
export const TABLE_LABELS: Readonly<Record<string, string>> = {
  ontology_nodes: "Machine model",
  equipment_registry: "Machines",
  spine_slots: "Subsystems",
  spine_ops_log: "Model changes",
  knowledge_indexes: "Knowledge indexes",
  system_indexes: "System indexes",
  pending_kb_links: "Pending links",
  teaching_events: "Teaching",
  kb_documents: "Documents",
  kb_nodes: "Knowledge nodes",
  kb_links: "Knowledge links",
  kb_embeddings: "Embeddings",
  kb_reviews: "Reviews",
  inferred_files: "Inferred files",
  investigations: "Cases",
  investigation_links: "Case links",
  chat_sessions: "Chats",
  chat_messages: "Chat messages",
  chat_attachments: "Chat attachments",
  chat_session_summaries: "Chat summaries",
  workflow_profiles: "Workflow profiles",
};

/** The table's label; another table shows its own name. */
export const tableLabel = (table: string): string => TABLE_LABELS[table] ?? table;
