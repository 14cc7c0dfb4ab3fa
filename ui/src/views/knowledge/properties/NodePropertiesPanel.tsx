// The properties of the node in the active tab: how sure its reading is,
// where in its document it was read, the document, and its links. An
// ontology node shows its type, description and the knowledge under it.
import { useKbLinks, useKbNode } from "../../../foundation/data";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { confidenceLevel } from "../../documents/shared/ConfidenceBadge";
import { openDocumentTab, openNodeTab } from "../../documents/shared/documentTabs";
import { useDocumentRecord } from "../../documents/shared/queries";
import { useOntologyNode } from "../legacy/OntologyNodeView";
import { PROPERTIES_TEXTS as T } from "./propertiesTexts";
import "./properties.css";

function Section({ title, children }: { title: string; children: React.ReactNode }) {
  return (
    <section className="details-section" aria-label={title}>
      <h4>{title}</h4>
      {children}
    </section>
  );
}

function ConfidenceBar({ confidence }: { confidence: number }) {
  const percent = Math.round(Math.min(1, Math.max(0, confidence)) * 100);
  return (
    <div className="prop-confidence">
      <span className="prop-bar" aria-hidden="true">
        <span className={`prop-bar-fill ${confidenceLevel(confidence)}`} style={{ width: `${percent}%` }} />
      </span>
      <span>{percent}%</span>
    </div>
  );
}

function SourceDocument({ documentId }: { documentId: string }) {
  const doc = useDocumentRecord(documentId, false).data;
  return (
    <Section title={T.sourceDocument}>
      {doc && <p className="prop-name">{doc.name}</p>}
      <button type="button" className="link-button" onClick={() => openDocumentTab(documentId, doc?.name ?? T.sourceDocument)}>
        {T.viewDocument}
      </button>
    </Section>
  );
}

function RelatedSection({ nodeId }: { nodeId: string }) {
  const links = useKbLinks(nodeId).data ?? [];
  return (
    <Section title={T.related(links.length)}>
      <ul className="prop-list">
        {links.map((l) => (
          <li key={l.id}>
            <button type="button" className="link-button" onClick={() => openNodeTab(l.targetId, l.targetTitle)}>
              {l.targetTitle}
            </button>
            <span className="muted"> {l.linkType}</span>
          </li>
        ))}
      </ul>
    </Section>
  );
}

function KnowledgeNodePanel({ id }: { id: string }) {
  const node = useKbNode(id).data;
  if (!node) return <p className="muted">{T.none}</p>;
  const start = node.source_page_start;
  return (
    <div className="document-details">
      {typeof node.confidence === "number" && (
        <Section title={T.confidence}>
          <ConfidenceBar confidence={node.confidence} />
        </Section>
      )}
      {(node.source_section || typeof start === "number") && (
        <Section title={T.sourceSection}>
          {node.source_section && <p>{node.source_section}</p>}
          {typeof start === "number" && <p className="muted">{T.page(start, node.source_page_end ?? null)}</p>}
        </Section>
      )}
      {node.document_id && <SourceDocument documentId={node.document_id} />}
      <RelatedSection nodeId={node.id} />
    </div>
  );
}

function OntologyPanel({ id }: { id: string }) {
  const node = useOntologyNode(id).data;
  if (!node) return <p className="muted">{T.none}</p>;
  return (
    <div className="document-details">
      <Section title={T.type}>
        <p>{node.nodeType}</p>
      </Section>
      {node.description && (
        <Section title={T.description}>
          <p>{node.description}</p>
        </Section>
      )}
      <Section title={T.knowledge(node.knowledge.length)}>
        <ul className="prop-list">
          {node.knowledge.map((k) => (
            <li key={k.id}>
              <button type="button" className="link-button" onClick={() => openNodeTab(k.id, k.title)}>
                {k.title}
              </button>
            </li>
          ))}
        </ul>
      </Section>
    </div>
  );
}

export function NodePropertiesPanel() {
  const tab = useTabStore((s) => s.tabs.find((t) => t.id === s.activeTabId));
  const id = tab?.entityId ?? "";
  if (!id) return <p className="muted">{T.none}</p>;
  return tab?.type === "ontology-node" ? <OntologyPanel id={id} /> : <KnowledgeNodePanel id={id} />;
}
