// The properties panel while the graph tab is active: the selected node, its
// connections (a click selects the other end) and "Open in Tab".
import { useMemo } from "react";

import { useGraphStore, type GraphEdge, type GraphNode } from "../../foundation/stores/graphStore";
import { useTabStore } from "../../foundation/stores/tabStore";
import { TYPE_LABELS } from "../../graph/colors";
import { MarkdownContent } from "../../markdown";
import { nodeTabRequest } from "../../graph/graphTabs";

interface Connection {
  edge: GraphEdge;
  other: GraphNode;
}

export function GraphNodePanel() {
  const raw = useGraphStore((s) => s.rawData);
  const selectedId = useGraphStore((s) => s.selectedNodeId);
  const node = useMemo(() => raw?.nodes.find((n) => n.id === selectedId) ?? null, [raw, selectedId]);
  const connections = useMemo<Connection[]>(() => {
    if (!raw || !node) return [];
    const byId = new Map(raw.nodes.map((n) => [n.id, n]));
    return raw.edges.flatMap((edge) => {
      const otherId = edge.source === node.id ? edge.target : edge.target === node.id ? edge.source : null;
      const other = otherId !== null ? byId.get(otherId) : undefined;
      return other ? [{ edge, other }] : [];
    });
  }, [raw, node]);

  if (!node) return <p className="muted">Click a node in the graph to see details</p>;
  const { status, confidence, sourceSection, summary } = node.metadata;
  return (
    <div className="graph-node-panel">
      <div className="graph-node-kind">
        <span className="graph-chip">{TYPE_LABELS[node.type]}</span>
        {status && <span className="muted">{status}</span>}
      </div>
      <h3 className="graph-node-title">{node.label}</h3>
      {confidence !== undefined && <p className="graph-node-fact">Confidence: {Math.round(confidence * 100)}%</p>}
      {sourceSection && <p className="graph-node-fact">Source: {sourceSection}</p>}
      {summary && (
        <section className="graph-node-section">
          <h4>Summary</h4>
          <MarkdownContent content={summary} />
        </section>
      )}
      <section className="graph-node-section">
        <h4>Connections ({connections.length})</h4>
        <ul className="graph-connections">
          {connections.map(({ edge, other }, i) => (
            <li key={`${edge.source}-${edge.target}-${edge.type}-${i}`}>
              <button type="button" onClick={() => useGraphStore.getState().selectNode(other.id)}>
                <span className="graph-connection-type">{edge.type}</span>
                <span className="graph-connection-label">{other.label}</span>
                <span className="graph-connection-kind">{TYPE_LABELS[other.type].slice(0, 5)}</span>
              </button>
            </li>
          ))}
        </ul>
      </section>
      <button type="button" className="button primary graph-open" onClick={() => useTabStore.getState().openTab(nodeTabRequest(node))}>
        Open in Tab
      </button>
    </div>
  );
}
