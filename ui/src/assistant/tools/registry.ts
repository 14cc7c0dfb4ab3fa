// The five registry tables, each keyed by tool name, filled once at start-up
// by the tool families (handlers, refusal checks, card previews, and the two
// predicates that skip or force the approval card).
import type {
  AutoApprovalPredicate,
  ConfirmationCheck,
  ConfirmationPreviewBuilder,
  ForcedConfirmationPredicate,
  ToolHandler,
} from "./types";

export const toolHandlers = new Map<string, ToolHandler>();
export const confirmationChecks = new Map<string, ConfirmationCheck>();
export const confirmationPreviews = new Map<string, ConfirmationPreviewBuilder>();
export const autoApprovals = new Map<string, AutoApprovalPredicate>();
export const forcedConfirmations = new Map<string, ForcedConfirmationPredicate>();

export function registerToolHandler(name: string, handler: ToolHandler): void {
  toolHandlers.set(name, handler);
}

export function registerConfirmationCheck(name: string, check: ConfirmationCheck): void {
  confirmationChecks.set(name, check);
}

export function registerConfirmationPreview(name: string, builder: ConfirmationPreviewBuilder): void {
  confirmationPreviews.set(name, builder);
}

export function registerAutoApproval(name: string, predicate: AutoApprovalPredicate): void {
  autoApprovals.set(name, predicate);
}

export function registerForcedConfirmation(name: string, predicate: ForcedConfirmationPredicate): void {
  forcedConfirmations.set(name, predicate);
}

/** Empties every table (for tests that register their own fakes). */
export function clearToolRegistry(): void {
  for (const table of [toolHandlers, confirmationChecks, confirmationPreviews, autoApprovals, forcedConfirmations]) {
    table.clear();
  }
}
