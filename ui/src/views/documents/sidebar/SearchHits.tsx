// Knowledge search hits as the sidebar lists them: title, node type and the
// search's relevance; the Search section adds the start of each content.
import type { KnowledgeHit } from "../../../foundation/data";
import { openNodeTab } from "../shared/documentTabs";
import { SEARCH_TEXTS } from "../shared/texts";

export const SNIPPET_CHARS = 120;

export const snippetOf = (content: string): string => (content.length > SNIPPET_CHARS ? `${content.slice(0, SNIPPET_CHARS)}...` : content);

export function SearchHits({ hits, withContent = false }: { hits: readonly KnowledgeHit[]; withContent?: boolean }) {
  return (
    <ul className="search-hits">
      {hits.map((h) => (
        <li key={h.id}>
          <button type="button" className="search-hit" onClick={() => openNodeTab(h.id, h.title)}>
            <span className="search-hit-title">{h.title}</span>
            <span className="search-hit-meta">
              <span className="search-hit-type">{h.node_type.replace(/_/g, " ")}</span>
              <span className="search-hit-score" title={SEARCH_TEXTS.matchTip}>
                {SEARCH_TEXTS.match(h.score)}
              </span>
            </span>
            {withContent && h.content && <span className="search-hit-content">{snippetOf(h.content)}</span>}
          </button>
        </li>
      ))}
    </ul>
  );
}

export function PlaceholderRows({ count }: { count: number }) {
  return (
    <ul className="placeholder-rows" aria-busy="true">
      {Array.from({ length: count }, (_, i) => (
        <li key={i} className="placeholder-bar" />
      ))}
    </ul>
  );
}
