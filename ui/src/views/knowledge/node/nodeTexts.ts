// What the knowledge-node tab says.
import { kb_nodes } from "../../../foundation/data/schema/tables/knowledge";

/** A node's review status as a person reads it. */
export function nodeStatusWords(status: string): string {
  switch (status) {
    case "pending_review":
      return "not reviewed yet";
    case "approved":
      return "approved";
    case "rejected":
      return "rejected";
    case "edited":
      return "edited";
    case "archived":
      return "archived";
    default:
      return status.replace(/_/g, " ");
  }
}

export const NODE_TEXTS = {
  heading: "Knowledge",
  editing: "Editing Node",
  notFound: "Node not found.",
  otherSpace: "This knowledge is in another space. Switch to that space to open it.",
  subtitle: (type: string, status: string) => [type.replace(/_/g, " "), nodeStatusWords(status)].filter(Boolean).join(" · "),
  page: (start: number, end: number | null) => `p.${start}${end !== null && end !== start ? `-${end}` : ""}`,
  verifiedBy: (name: string) => `Verified by ${name}`,
  verified: "Verified",
  added: (name: string, date: string) => `Added by ${name}, ${date}`,
  changed: (name: string, date: string) => `, changed by ${name}, ${date}`,
  someone: "someone",
  unfiled: "Unfiled",
  filed: "Filed",
  move: "Move",
  moveTo: "Move to...",
  cancel: "Cancel",
  moved: "Node moved",
  movedToUnfiled: "Node moved to Unfiled",
  moveFailed: (message: string) => `Could not move: ${message}`,
  fromWorkspace: "From Workspace",
  fromIssue: "From Issue Resolution",
  manual: "Manual Entry",
  edit: "Edit",
  save: "Save",
  saving: "Saving...",
  saveFailed: (message: string) => `Could not save: ${message}`,
  titleLabel: "Title",
  typeLabel: "Node type",
  contentLabel: "Content",
  versions: "Versions",
  delete: "Delete",
  deleteQuestion: (title: string) => `Delete node "${title}"? This will also remove related links.`,
  deleteFailed: (message: string) => `Could not delete: ${message}`,
  confidence: "Confidence:",
  content: "Content",
  noContent: "(No content)",
  viewInGraph: "View in Graph",
  related: "Related",
  noRelated: "No linked knowledge yet.",
  relatedLine: (title: string, type: string) => `${title} (${type.replace(/_/g, " ")})`,
  loadingDocument: "Loading document...",
  documentLine: (name: string, section: string | null, page: number | null) =>
    [name, section, page !== null ? `p. ${page}` : null].filter((p): p is string => Boolean(p)).join(" · "),
  documentFrame: (name: string) => `The document ${name}`,
  figure: (title: string) => `Figure: ${title}`,
} as const;

/**
 * The node types offered when editing, besides the node's own: the first 28
 * of the stored types, which are the ones a person files by hand.
 */
export const EDITABLE_NODE_TYPES: readonly string[] = kb_nodes.columns.node_type.values!.slice(0, 28);

/**
 * The choices of the type field: the node's own type first when it is not
 * among the 28 (stored nodes have others too), so saving never changes the
 * type unasked.
 */
export function nodeTypeChoices(current: string): string[] {
  const offered: readonly string[] = EDITABLE_NODE_TYPES;
  return current !== "" && !offered.includes(current) ? [current, ...offered] : [...offered];
}

/** The chip of a node not read from a document; null for one that was. */
export function sourceChip(source: string | null | undefined): string | null {
  switch (source ?? "document_extraction") {
    case "document_extraction":
      return null;
    case "workspace":
      return NODE_TEXTS.fromWorkspace;
    case "issue_resolution":
      return NODE_TEXTS.fromIssue;
    case "manual_entry":
      return NODE_TEXTS.manual;
    default:
      return source ?? null;
  }
}
