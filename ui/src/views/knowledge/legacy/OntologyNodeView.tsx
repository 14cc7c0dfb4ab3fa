// An ontology node's tab (the machine tree of earlier versions): its type
// and description, and the knowledge filed under it or anywhere below it.
import { useQuery } from "@tanstack/react-query";

import { isPersonalSpace, queryKeys } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import type { Tab } from "../../../foundation/stores/tabStore";
import { openNodeTab } from "../../documents/shared/documentTabs";
import { readOntologyNode } from "./legacyReads";
import { ONTOLOGY_TEXTS as T } from "./legacyTexts";
import "./legacy.css";

export const inThisSpace = (orgId: string | null, space: string): boolean => orgId === space || (orgId === null && isPersonalSpace(space));

export function useOntologyNode(id: string) {
  return useQuery({ queryKey: queryKeys.ontology.node(id), queryFn: () => readOntologyNode(id), enabled: id !== "" });
}

function Note({ text }: { text: string }) {
  return (
    <div className="legacy-view">
      <p className="legacy-kicker">{T.heading}</p>
      <p className="muted">{text}</p>
    </div>
  );
}

export function OntologyNodeView({ tab }: { tab: Tab }) {
  const space = useSpaceStore((s) => s.orgId);
  const id = tab.entityId ?? "";
  const node = useOntologyNode(id);
  if (id === "") return <Note text={T.notFound} />;
  if (node.isPending)
    return (
      <div className="legacy-view" aria-busy="true">
        <div className="placeholder-bar title" />
        <div className="placeholder-bar short" />
      </div>
    );
  if (node.isError) return <Note text={errorText(node.error)} />;
  if (!node.data) return <Note text={T.notFound} />;
  const n = node.data;
  if (!inThisSpace(n.orgId, space)) return <Note text={T.otherSpace} />;
  return (
    <div className="legacy-view">
      <p className="legacy-kicker">{T.heading}</p>
      <h2 className="legacy-title view-title" title={n.name || T.heading}>
        {n.name || T.heading}
      </h2>
      <p className="legacy-subtitle">{T.subtitle(n.nodeType, n.description)}</p>
      <dl className="legacy-facts">
        <dt>{T.type}</dt>
        <dd>{n.nodeType}</dd>
        {n.description && (
          <>
            <dt>{T.description}</dt>
            <dd>{n.description}</dd>
          </>
        )}
      </dl>
      <section className="legacy-section" aria-label={T.knowledge(n.knowledge.length)}>
        <h3>{T.knowledge(n.knowledge.length)}</h3>
        {n.knowledge.length === 0 ? (
          <p className="muted">{T.noKnowledge}</p>
        ) : (
          <ul className="legacy-list">
            {n.knowledge.map((k) => (
              <li key={k.id}>
                <button type="button" className="legacy-link" onClick={() => openNodeTab(k.id, k.title)}>
                  {k.title}
                </button>
                <span className="muted"> {k.nodeType}</span>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );
}
