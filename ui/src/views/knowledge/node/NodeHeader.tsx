// The node's title line: its type and status, where it was read, who verified
// it, and who added and last changed it (how sure the reading is shows once,
// with its colour, above the content).
import type { KbNodeRow } from "../../../foundation/data";
import { formatDate, parseTimestamp } from "../../../foundation/data";
import { useUserName } from "../../documents/shared/queries";
import { NODE_TEXTS as T, sourceChip } from "./nodeTexts";

function useName(userId: string | null | undefined): string {
  return useUserName(userId ?? null).data ?? T.someone;
}

/** "Added by {name}, {date}" and, after a later change, ", changed by {name}, {date}". */
function Attribution({ node }: { node: KbNodeRow }) {
  const added = useName(node.added_by);
  const changed = useName(node.changed_by);
  const createdAt = parseTimestamp(node.created_at ?? "");
  const updatedAt = parseTimestamp(node.updated_at ?? "");
  const laterChange = Boolean(node.changed_by) && updatedAt !== null && (createdAt === null || updatedAt.getTime() > createdAt.getTime());
  if (!node.added_by) return null;
  return (
    <span className="node-attribution">
      {T.added(added, formatDate(node.created_at))}
      {laterChange && T.changed(changed, formatDate(node.updated_at))}
    </span>
  );
}

function VerifiedChip({ node }: { node: KbNodeRow }) {
  const reviewer = useUserName(node.reviewed_by ?? null).data;
  return <span className="node-chip verified">{reviewer ? T.verifiedBy(reviewer) : T.verified}</span>;
}

export function NodeHeader({ node, editing }: { node: KbNodeRow; editing: boolean }) {
  const start = node.source_page_start;
  const source = sourceChip(node.source);
  return (
    <header className="node-header">
      <p className="node-kicker">{editing ? T.editing : T.heading}</p>
      <h2 className="node-title view-title" title={node.title || T.heading}>
        {node.title || T.heading}
      </h2>
      <p className="node-subtitle">{T.subtitle(node.node_type ?? "", node.status ?? "")}</p>
      <div className="node-chips">
        {node.source_section && <span className="node-chip">{node.source_section}</span>}
        {typeof start === "number" && <span className="node-chip">{T.page(start, node.source_page_end ?? null)}</span>}
        {Boolean(node.verified_by_user) && <VerifiedChip node={node} />}
        {source && <span className="node-chip source">{source}</span>}
        <Attribution node={node} />
      </div>
    </header>
  );
}
