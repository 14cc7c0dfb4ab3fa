// Running a validated call: at once for a tool that changes nothing, else
// through its refusal check and, unless a predicate lets it run, as a
// confirmation that waits for the user's approval. Nothing here throws: every
// refusal and exception becomes a failed answer the model can act on.
import { errorText } from "../../../foundation/native";
import {
  autoApprovals,
  confirmationChecks,
  confirmationPreviews,
  forcedConfirmations,
  toolHandlers,
} from "../registry";
import { noteRecordingAnswered } from "../card/ingestSettled";
import { toolFailure } from "../results";
import type { ToolCall, ToolContext, ToolPreview, ToolResult } from "../types";
import { validateToolCall } from "./validateToolCall";

export const SIGN_IN_FIRST = "Sign in first.";

export async function executeToolCall(call: ToolCall, context: ToolContext): Promise<ToolResult> {
  try {
    if (!hasSpace(context)) return toolFailure(call.name, SIGN_IN_FIRST);
    const validation = validateToolCall(call);
    if ("error" in validation) return toolFailure(call.name, validation.error);
    if (!validation.definition.requiresConfirmation) return await runHandler(call, context);

    const refusal = await refusalOf(call, context);
    if (refusal) return toolFailure(call.name, refusal);
    if (!(await holds(forcedConfirmations.get(call.name), call, context, true))) {
      const runsAtOnce =
        (await holds(autoApprovals.get(call.name), call, context, false)) || preApproved(call, context);
      if (runsAtOnce) return await runHandler(call, context);
    }
    const preview = await previewOf(call, context);
    return {
      toolName: call.name,
      success: true,
      confirmation: { action: call.name, fields: call.arguments, ...(preview ? { preview } : {}) },
    };
  } catch (e) {
    return toolFailure(call.name, errorText(e));
  }
}

/** Runs a call the user approved on its card. */
export async function executeConfirmedToolCall(call: ToolCall, context: ToolContext): Promise<ToolResult> {
  try {
    if (!hasSpace(context)) return toolFailure(call.name, SIGN_IN_FIRST);
    const validation = validateToolCall(call);
    if ("error" in validation) return toolFailure(call.name, validation.error);
    if (!validation.definition.requiresConfirmation) {
      return toolFailure(call.name, `Tool ${call.name} does not require confirmation`);
    }
    return await runHandler(call, context);
  } catch (e) {
    return toolFailure(call.name, errorText(e));
  }
}

/** Without a signed-in user and a real space, a write would land in a space that does not exist. */
function hasSpace(context: ToolContext | undefined): boolean {
  return isText(context?.userId) && isText(context?.orgId);
}

function isText(value: unknown): boolean {
  return typeof value === "string" && value.trim() !== "";
}

async function runHandler(call: ToolCall, context: ToolContext): Promise<ToolResult> {
  const handler = toolHandlers.get(call.name);
  if (!handler) return toolFailure(call.name, `No handler registered for tool: ${call.name}`);
  try {
    const result = await handler(call.arguments, context);
    if (!result || typeof result !== "object" || typeof result.success !== "boolean") {
      return toolFailure(call.name, `The tool ${call.name} gave no answer.`);
    }
    noteRecording(call.name, result);
    return result;
  } catch (e) {
    return toolFailure(call.name, errorText(e));
  }
}

/** A recording answered in this run may settle on a card that appears after its reading ended. */
function noteRecording(toolName: string, result: ToolResult): void {
  const documentId = (result.data as { document_id?: unknown } | undefined)?.document_id;
  if (toolName === "record_to_knowledge_base" && result.success && typeof documentId === "string" && documentId) {
    noteRecordingAnswered(documentId);
  }
}

/** A check that throws is ignored: the card is shown, and the handler checks again when it runs. */
async function refusalOf(call: ToolCall, context: ToolContext): Promise<string | null> {
  const check = confirmationChecks.get(call.name);
  if (!check) return null;
  try {
    const text = await check(call.arguments, context);
    return typeof text === "string" && text.trim() !== "" ? text : null;
  } catch (e) {
    console.warn(`[tools] the check of ${call.name} failed`, e);
    return null;
  }
}

/** A predicate that throws counts as `onFailure`: a card rather than a change made unasked. */
async function holds(
  predicate: ((args: ToolCall["arguments"], context: ToolContext) => boolean | Promise<boolean>) | undefined,
  call: ToolCall,
  context: ToolContext,
  onFailure: boolean,
): Promise<boolean> {
  if (!predicate) return false;
  try {
    return (await predicate(call.arguments, context)) === true;
  } catch (e) {
    console.warn(`[tools] an approval rule of ${call.name} failed`, e);
    return onFailure;
  }
}

function preApproved(call: ToolCall, context: ToolContext): boolean {
  try {
    return context.preApproved?.(call) === true;
  } catch (e) {
    console.warn(`[tools] the pre-approval of ${call.name} failed`, e);
    return false;
  }
}

/** A builder that throws gives a card without preview. */
async function previewOf(call: ToolCall, context: ToolContext): Promise<ToolPreview | null> {
  const builder = confirmationPreviews.get(call.name);
  if (!builder) return null;
  try {
    return (await builder(call.arguments, context)) ?? null;
  } catch (e) {
    console.warn(`[tools] the card preview of ${call.name} failed`, e);
    return null;
  }
}
