// A tool message in the chat as one compact card: the running line while the
// call runs, then the finished line with what it opened, its figures and, for
// a critique, the report in a fold. A recording to the knowledge base shows
// its own card. A message waiting for approval shows its approval card, whose
// decision goes to the chat through the card's two callbacks.
import type { ToolArtifact, ToolResult } from "../types";
import { toolFinishedLine } from "../calls/statusLine";
import { ApprovalCard } from "./ApprovalCard";
import { ArtifactChips } from "./ArtifactChips";
import { CritiqueFold } from "./CritiqueFold";
import { FigureThumbnails } from "./FigureThumbnails";
import { RecordingCard, type RecordingAnswer } from "./RecordingCard";
import { resultSummary } from "./resultSummary";
import { RunningLine } from "./RunningLine";
import "./toolCard.css";

/** What the card reads of a tool message. */
export interface ToolCardMessage {
  toolCalls?: readonly { name: string }[];
  toolResults?: readonly ToolResult[];
  isInProgress?: boolean;
  isQueued?: boolean;
  /** The answer that waits for the user's approval. */
  pendingConfirmation?: ToolResult | null;
}

export interface ToolCardProps {
  message: ToolCardMessage;
  /** The approval of a waiting call; `allow` for its allow button. */
  onConfirm?: (allow: boolean) => void;
  onCancel?: () => void;
  /** While an approval is being carried out. */
  deciding?: boolean;
}

function artifactsOf(data: unknown): ToolArtifact[] {
  if (data === null || typeof data !== "object" || Array.isArray(data)) return [];
  const artifacts = (data as { artifacts?: unknown }).artifacts;
  return Array.isArray(artifacts)
    ? artifacts.filter((a): a is ToolArtifact => a !== null && typeof a === "object" && typeof a.kind === "string")
    : [];
}

function recordingAnswerOf(toolName: string, result: ToolResult): RecordingAnswer | null {
  if (toolName !== "record_to_knowledge_base" || !result.success) return null;
  const data = result.data as Record<string, unknown> | undefined;
  return data && typeof data === "object" && typeof data.document_id === "string" && data.document_id !== ""
    ? (data as unknown as RecordingAnswer)
    : null;
}

export function ToolCard({ message, onConfirm, onCancel, deciding }: ToolCardProps) {
  const result = message.toolResults?.[0];
  const toolName = result?.toolName ?? message.toolCalls?.[0]?.name ?? "";
  const waiting = message.pendingConfirmation;
  if (waiting?.confirmation) {
    return (
      <div className="tool-card">
        <ApprovalCard
          toolName={waiting.toolName || toolName}
          confirmation={waiting.confirmation}
          onConfirm={onConfirm}
          onCancel={onCancel}
          busy={deciding}
        />
      </div>
    );
  }
  if (message.isInProgress || !result) {
    return (
      <div className="tool-card">
        <RunningLine toolName={toolName} queued={message.isQueued === true} />
      </div>
    );
  }

  const recording = recordingAnswerOf(toolName, result);
  if (recording) {
    return (
      <div className="tool-card">
        <RecordingCard answer={recording} />
      </div>
    );
  }

  const artifacts = artifactsOf(result.data);
  const line = toolFinishedLine(toolName, result.success, result.error, resultSummary(result));
  return (
    <div className={result.success ? "tool-card" : "tool-card not-completed"}>
      <div className="tool-card-line" title={result.success ? undefined : result.error}>
        <span className="tool-card-mark" aria-hidden="true" />
        <span className="tool-card-text">{line}</span>
      </div>
      <ArtifactChips artifacts={artifacts} />
      <FigureThumbnails artifacts={artifacts} />
      {toolName === "critique" && result.success && <CritiqueFold data={result.data} />}
    </div>
  );
}
