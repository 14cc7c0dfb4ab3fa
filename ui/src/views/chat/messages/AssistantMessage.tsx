// An answer: its rich text with the citations linked, then the numbered
// sources (each opening its node), the time and, when known, the model that
// served it.
import type { ChatMessage } from "../../../assistant/chat";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { MarkdownContent } from "../../../markdown";
import { messageTime, shownCitations, type ShownCitation } from "./messageParts";

function openCitedNode(citation: ShownCitation): void {
  if (!citation.nodeId) return;
  useTabStore.getState().openTab({ id: `kb-node-${citation.nodeId}`, type: "kb-node", entityId: citation.nodeId, title: citation.section });
}

export function AssistantMessage({ message }: { message: ChatMessage }) {
  const citations = shownCitations(message.citations);
  const time = messageTime(message.timestamp);
  return (
    <div className="chat-row assistant">
      <MarkdownContent className="chat-answer" content={message.content} linkifyCitations />
      {citations.length > 0 && (
        <ol className="chat-citations">
          {citations.map((c, i) => (
            <li key={i}>
              <button type="button" className="chat-citation" disabled={!c.nodeId} onClick={() => openCitedNode(c)}>
                [{i + 1}] {c.section}
              </button>
            </li>
          ))}
        </ol>
      )}
      {(time || message.servedBy) && (
        <div className="chat-answer-meta">
          {time && <span>{time}</span>}
          {message.servedBy && <span className="chat-served-by">{message.servedBy}</span>}
        </div>
      )}
    </div>
  );
}
