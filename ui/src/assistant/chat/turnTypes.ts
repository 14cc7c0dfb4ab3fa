// The records of one assistant turn: the chat messages it reads and makes,
// what the caller passes in, and what it answers.
import type { ContentBlock, ProviderKind } from "../../model";
import type { ToolCall, ToolResult } from "../tools/types";

export type ChatRole = "user" | "assistant" | "tool_result";

/** A message of a chat session, in memory; the chat controller stores it. */
export interface ChatMessage {
  id: string;
  role: ChatRole;
  content: string;
  timestamp: string;
  toolCalls?: ToolCall[];
  toolResults?: ToolResult[];
  /** The model's id of the tool call. */
  toolUseId?: string;
  isInProgress?: boolean;
  isQueued?: boolean;
  isThinking?: boolean;
  /** The answer that waits for the user's approval on its card. */
  pendingConfirmation?: ToolResult;
  /** The chat controller's attachment records; the turn reads them only through `ChatTurnOptions.attachments`. */
  attachments?: unknown[];
  mentionTitles?: string[];
  citations?: unknown[];
  /** Shown under an answer of the user's own model. */
  servedBy?: string;
  /** A question the assistant did not answer: why, and where to mend it. In memory only. */
  failure?: QuestionFailure;
}

/** Why a question of the user stays without an answer, in the program's words. */
export interface QuestionFailure {
  /** What went wrong and what to do; empty for a question found unanswered in a stored conversation. */
  text: string;
  /** The model's server failed the call: its settings (Settings, under AI) are where to mend it. */
  modelSettings: boolean;
  /** The mentions the question was sent with, for its retry in this visit. */
  mentions?: readonly ChatMention[];
}

/** The tab open in the main stage when the message was sent. */
export interface OpenTab {
  type: string;
  entityId?: string;
  title: string;
}

/** An @ mention of the composer. */
export interface ChatMention {
  type: string;
  id: string;
  title: string;
}

/**
 * An attachment as the turn reads it: the blocks that go before the user's
 * text. A source that throws is skipped with a warning.
 */
export interface TurnAttachment {
  name: string;
  blocks: () => Promise<ContentBlock[]>;
}

export type ModelMode = "quick" | "standard" | "deep";

export interface ChatTurnOptions {
  /** The id under which the model request can be cancelled (a new one when absent). */
  requestId?: string;
  sessionId?: string;
  /** Stored with the session and passed on; the preferred model of the settings chooses the model. */
  modelMode?: ModelMode;
  /** The conversation's case. */
  investigationId?: string;
  /** The machine of a teaching thread. */
  equipmentKey?: string;
  /** Calls the user allowed ahead, which run without a card. */
  preApproved?: (call: ToolCall) => boolean;
  attachments?: readonly TurnAttachment[];
  /** A piece of the answer's text for the bubble with this id. */
  onTextDelta?: (bubbleId: string, text: string) => void;
}

/**
 * Told of every tool message and of the live reasoning text, each time it
 * changes: the whole message again under the same id.
 */
export type TurnMessageReceiver = (message: ChatMessage) => void;

export interface ChatTurnResult {
  /** The final answer; its id is the first text bubble's. */
  message: ChatMessage;
  sessionCost: number;
  toolMessages: ChatMessage[];
  /** Input, cache-read and cache-creation tokens of the last model call. */
  contextTokens: number;
  contextWindow: number;
  inputTokens: number;
  outputTokens: number;
  cacheReadTokens: number;
  cacheCreationTokens: number;
  modelId: string;
  providerKind: ProviderKind;
  /** Some text, a tool call or an end event arrived. */
  answered: boolean;
  /** The turn ended with a card waiting for the user's decision. */
  pending: boolean;
  /** The user stopped the turn. */
  stopped: boolean;
}

/** The model's server failed the call (unreachable, refused, broke off): the turn ends with its sentence. */
export class ModelCallError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ModelCallError";
  }
}

/** The model's context is full: the chat controller condenses the session and asks again. */
export class ContextFullError extends Error {
  constructor(message: string) {
    super(message);
    this.name = "ContextFullError";
  }
}
