// Knowledge search hits as the sidebar lists them: title, node type and the
// search's relevance, and, for hits with the same title, the document and
// page each was read from; the Search section adds the start of each content.
import { useMemo } from "react";

import type { KnowledgeHit } from "../../../foundation/data";
import { openNodeTab } from "../shared/documentTabs";
import { useHitPlaces } from "../shared/queries";
import { SEARCH_TEXTS } from "../shared/texts";

export const SNIPPET_CHARS = 120;

export const snippetOf = (content: string): string => (content.length > SNIPPET_CHARS ? `${content.slice(0, SNIPPET_CHARS)}...` : content);

const titleKey = (title: string) => title.trim().toLowerCase();

/** The ids of the hits whose title another hit has too. */
export function sameTitled(hits: readonly KnowledgeHit[]): string[] {
  const seen = new Map<string, number>();
  for (const h of hits) seen.set(titleKey(h.title), (seen.get(titleKey(h.title)) ?? 0) + 1);
  return hits.filter((h) => (seen.get(titleKey(h.title)) ?? 0) > 1).map((h) => h.id);
}

export function SearchHits({ hits, withContent = false }: { hits: readonly KnowledgeHit[]; withContent?: boolean }) {
  const repeated = useMemo(() => sameTitled(hits), [hits]);
  const places = useHitPlaces(repeated).data;
  return (
    <ul className="search-hits">
      {hits.map((h) => (
        <li key={h.id}>
          <button type="button" className="search-hit" onClick={() => openNodeTab(h.id, h.title)}>
            <span className="search-hit-title">{h.title}</span>
            {places?.has(h.id) && <HitPlace {...places.get(h.id)!} />}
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

function HitPlace({ document, page }: { document: string | null; page: number | null }) {
  const place = SEARCH_TEXTS.place(document, page);
  return place ? <span className="search-hit-place">{place}</span> : null;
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
