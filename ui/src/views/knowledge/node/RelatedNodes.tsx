// The node's links in both directions, each opening the other node's tab.
import { useKbLinks } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { openNodeTab } from "../../documents/shared/documentTabs";
import { NODE_TEXTS as T } from "./nodeTexts";

export function RelatedNodes({ nodeId }: { nodeId: string }) {
  const links = useKbLinks(nodeId);
  return (
    <section className="node-section" aria-label={T.related}>
      <h3>{T.related}</h3>
      {links.isPending && <div className="placeholder-bar short" />}
      {links.isError && <p className="node-error">{errorText(links.error)}</p>}
      {links.data?.length === 0 && <p className="muted">{T.noRelated}</p>}
      {links.data && links.data.length > 0 && (
        <ul className="node-related">
          {links.data.map((l) => (
            <li key={l.id}>
              <button type="button" className="node-link-button" onClick={() => openNodeTab(l.targetId, l.targetTitle)}>
                {T.relatedLine(l.targetTitle, l.linkType)}
              </button>
            </li>
          ))}
        </ul>
      )}
    </section>
  );
}
