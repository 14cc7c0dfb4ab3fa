// The records every caller of a language model speaks, whichever route answers.

export type ModelClass = "fast" | "standard" | "max";
export type ProviderKind = "own_server" | "zelt_cloud";

export interface TextBlock {
  type: "text";
  text: string;
  /** Cache marks and the like travel on the hosted route; the own route reads only the text. */
  [extra: string]: unknown;
}
export interface ImageBlock {
  type: "image";
  source: { type: "base64"; media_type: string; data: string } | { type: "url"; url: string; media_type?: string };
}
export interface DocumentBlock {
  type: "document";
  name?: string;
  title?: string;
  [extra: string]: unknown;
}
export interface ToolUseBlock {
  type: "tool_use";
  id: string;
  name: string;
  input?: unknown;
}
export interface ToolResultBlock {
  type: "tool_result";
  tool_use_id: string;
  content: unknown;
}
export type ContentBlock = TextBlock | ImageBlock | DocumentBlock | ToolUseBlock | ToolResultBlock;

export interface ModelMessage {
  role: "user" | "assistant";
  content: string | ContentBlock[];
}

export interface ModelTool {
  name: string;
  description: string;
  input_schema: unknown;
}
export type ToolChoice = "auto" | "none" | { type: "tool"; name: string };

export interface ModelRequest {
  purpose: string;
  class: ModelClass;
  effort?: string;
  system: string | TextBlock[];
  messages: ModelMessage[];
  tools?: ModelTool[];
  toolChoice?: ToolChoice;
  maxTokens: number;
  requestId: string;
}

export interface EndCounts {
  stop_reason: string;
  input_tokens: number;
  output_tokens: number;
  cache_read_input_tokens: number;
  cache_creation_input_tokens: number;
}

export type ModelStreamEvent =
  | { type: "text_delta"; text: string }
  | { type: "tool_use_start"; id: string; name: string }
  | { type: "tool_use"; id: string; name: string; input: Record<string, unknown> }
  | { type: "thinking"; thinking: string; signature: string }
  | { type: "redacted_thinking"; data: string }
  | { type: "fallback" }
  | { type: "error"; message: string; status?: number; cause?: string | null }
  | ({ type: "end" } & EndCounts);

export type ModelEventReceiver = (event: ModelStreamEvent) => void;

export interface ProviderCapabilities {
  tools: boolean;
  vision: boolean;
  pdf: boolean;
  window: number;
  structured: "tool" | "json" | "none";
}

export interface StructuredTool {
  name: string;
  description?: string;
  schema: unknown;
}

export interface StructuredRequest {
  purpose: string;
  class: ModelClass;
  system: string;
  messages: ModelMessage[];
  tool: StructuredTool;
  maxTokens: number;
  /** Pages or images sent, at least 1. */
  pages: number;
  documentId?: string;
}

export interface StructuredUsage {
  inputTokens: number;
  outputTokens: number;
  /** Only the hosted route reports a cost. */
  costUsd?: number;
}

export interface StructuredResult {
  value: Record<string, unknown>;
  usage: StructuredUsage;
  model: string;
  /** The first answer did not match and a repair round did. */
  repaired?: boolean;
}

export interface ModelProvider {
  readonly kind: ProviderKind;
  capabilities(): Promise<ProviderCapabilities>;
  /** Never rejects: every failure arrives as one "error" event. */
  stream(request: ModelRequest, onEvent: ModelEventReceiver, signal?: AbortSignal): Promise<void>;
  complete(request: StructuredRequest, signal?: AbortSignal): Promise<StructuredResult>;
}

/** The text that marks a request stopped by its caller rather than failed. */
export const CANCELLED = "cancelled";
