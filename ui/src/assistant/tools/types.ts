// The records every tool shares: its declaration, the call the model makes,
// what a handler is given, and the one answer shape every handler returns.
import type { ProviderKind } from "../../model";
import type { ToolItemFieldText } from "./declarations/toolTexts";

export type ToolModule = "kb" | "search" | "workspace" | "system" | "investigation";

export type ToolParameterType = "string" | "number" | "boolean" | "string[]" | "object[]";

export interface ToolParameterItems {
  properties: Readonly<Record<string, ToolItemFieldText>>;
  required: readonly string[];
}

export interface ToolParameter {
  name: string;
  type: ToolParameterType;
  description: string;
  required: boolean;
  /** The allowed text values; empty or absent when any value is allowed. */
  enum?: readonly string[];
  /** The fields of one item, for "object[]". */
  items?: ToolParameterItems;
}

export interface ToolDefinition {
  name: string;
  description: string;
  parameters: readonly ToolParameter[];
  requiresConfirmation: boolean;
  module: ToolModule;
}

/** The arguments of a call, as the model sent them and, after validation, normalised. */
export type ToolArguments = Record<string, unknown>;

export interface ToolCall {
  name: string;
  arguments: ToolArguments;
}

export type ToolArtifactKind = "workspace_file" | "kb_node" | "kb_document" | "case" | "system_index" | "figure";

/** Something the chat can open from a tool message. */
export interface ToolArtifact {
  kind: ToolArtifactKind;
  id?: string;
  path?: string;
  label: string;
}

/** A figure sent to the model with the answer. */
export interface ToolImage {
  media_type: string;
  data: string;
}

export interface ToolPreview {
  kind: "diff" | "text" | "command";
  title: string;
  body: string;
  added?: number;
  removed?: number;
  truncated?: boolean;
  details?: string[];
  /** The text of the approve-and-allow button, or null when the card offers no allowance. */
  allowLabel: string | null;
}

/** A call that waits for the user's approval on its card. */
export interface ToolConfirmation {
  action: string;
  fields: ToolArguments;
  preview?: ToolPreview;
}

export interface ToolResult {
  toolName: string;
  success: boolean;
  data?: unknown;
  error?: string;
  confirmation?: ToolConfirmation;
}

/**
 * What every tool is given. `userId` and `orgId` (the current space) are
 * required and never defaulted: a call without them is refused before any
 * handler runs.
 */
export interface ToolContext {
  userId: string;
  orgId: string;
  /** The active case. */
  investigationId?: string;
  /** The machine of a teaching thread. */
  equipmentKey?: string;
  /** Calls the user allowed ahead (from the chat session), which run without a card. */
  preApproved?: (call: ToolCall) => boolean;
  sessionId?: string;
  providerKind?: ProviderKind;
}

type MaybePromise<T> = T | Promise<T>;

export type ToolHandler = (args: ToolArguments, context: ToolContext) => MaybePromise<ToolResult>;
/** Answers a refusal text, or nothing when the call may go on to its card. */
export type ConfirmationCheck = (args: ToolArguments, context: ToolContext) => MaybePromise<string | null | undefined | void>;
export type ConfirmationPreviewBuilder = (
  args: ToolArguments,
  context: ToolContext,
) => MaybePromise<ToolPreview | null | undefined>;
/** True when the call runs without a card. */
export type AutoApprovalPredicate = (args: ToolArguments, context: ToolContext) => MaybePromise<boolean>;
/** True when the call shows its card even when pre-approved. */
export type ForcedConfirmationPredicate = (args: ToolArguments, context: ToolContext) => MaybePromise<boolean>;
