// What was read from the document: its knowledge in page order, the first 30
// and then all on request; each opens in its own tab.
import { useState } from "react";

import type { DocumentNode } from "../shared/documentReads";
import { openNodeTab } from "../shared/documentTabs";
import { DOCUMENT_TEXTS } from "../shared/texts";

export const NODES_SHOWN = 30;

export function DocumentKnowledgeList({ nodes }: { nodes: readonly DocumentNode[] }) {
  const [all, setAll] = useState(false);
  const shown = all ? nodes : nodes.slice(0, NODES_SHOWN);
  return (
    <section className="document-knowledge" aria-label={DOCUMENT_TEXTS.knowledge(nodes.length)}>
      <h3>{DOCUMENT_TEXTS.knowledge(nodes.length)}</h3>
      {nodes.length > 0 && (
        <ul className="knowledge-rows">
          {shown.map((n) => {
            const place = DOCUMENT_TEXTS.nodePlace(n.section, n.page);
            return (
              <li key={n.id}>
                <button type="button" className="knowledge-row" onClick={() => openNodeTab(n.id, n.title)}>
                  <span className="knowledge-title">{n.title}</span>
                  {place && <span className="knowledge-place">{place}</span>}
                  {n.verified && <span className="verified-chip">{DOCUMENT_TEXTS.verified}</span>}
                  <span className="knowledge-type">{n.nodeType.replace(/_/g, " ")}</span>
                </button>
              </li>
            );
          })}
        </ul>
      )}
      {nodes.length > NODES_SHOWN && (
        <button type="button" className="link-button" onClick={() => setAll(!all)}>
          {all ? DOCUMENT_TEXTS.showFewer : DOCUMENT_TEXTS.showAll(nodes.length)}
        </button>
      )}
    </section>
  );
}
