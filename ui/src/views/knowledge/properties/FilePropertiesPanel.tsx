// The properties of the workspace file in the active tab: its path, size,
// last change and, for a note, the outline of its headings.
import { useTabStore } from "../../../foundation/stores/tabStore";
import { parentFolder, useWorkspaceFile, useWorkspaceListing } from "../../../foundation/workspace";
import { formatDateTime } from "../../../foundation/data";
import { fileSize, markdownOutline, PROPERTIES_TEXTS as T } from "./propertiesTexts";
import "./properties.css";

const OUTLINE_INDENT_PX = 10;
const isNote = (path: string) => /\.(md|markdown)$/i.test(path);

function Outline({ path }: { path: string }) {
  const file = useWorkspaceFile(path);
  if (!file.data) return null;
  const headings = markdownOutline(file.data.content);
  const top = Math.min(...headings.map((h) => h.level));
  return (
    <section className="details-section" aria-label={T.outline}>
      <h4>{T.outline}</h4>
      {headings.length === 0 ? (
        <p className="muted">{T.noOutline}</p>
      ) : (
        <ul className="prop-outline">
          {headings.map((h, i) => (
            <li key={i} style={{ paddingLeft: (h.level - top) * OUTLINE_INDENT_PX }} title={h.text}>
              {h.text}
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}

export function FilePropertiesPanel() {
  const path = useTabStore((s) => s.tabs.find((t) => t.id === s.activeTabId)?.entityId ?? "");
  const listing = useWorkspaceListing(parentFolder(path));
  if (!path) return <p className="muted">{T.none}</p>;
  const entry = listing.data?.entries.find((e) => e.path === path.replace(/^\/+/, ""));
  return (
    <div className="document-details">
      <section className="details-section" aria-label={T.file}>
        <h4>{T.file}</h4>
        <dl className="prop-facts">
          <dt>{T.path}</dt>
          <dd className="prop-path">{path}</dd>
          <dt>{T.size}</dt>
          <dd>{entry ? fileSize(entry.size) : T.unknown}</dd>
          <dt>{T.modified}</dt>
          <dd>{formatDateTime(entry?.modified_at) || T.unknown}</dd>
        </dl>
      </section>
      {isNote(path) && <Outline path={path} />}
    </div>
  );
}
