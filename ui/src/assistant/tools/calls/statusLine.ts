// The one line a tool message shows: the verb while it runs, and once
// finished the done verb, an optional summary and how it ended.
import { toolDoneVerb, toolVerb } from "../declarations/toolVerbs";

/** The chat loop's answer to a second write in one round (it runs after the first). */
export const DEFERRED_WRITE_TEXT = "Pending — will run after the previous action completes.";

/** The text of a running message, without the trailing "…" the card adds. */
export function toolRunningLine(toolName: string, queued = false): string {
  return queued ? `${toolVerb(toolName)} (queued)` : toolVerb(toolName);
}

/** How a finished call ended, as the line's last part. */
export function toolOutcomeSuffix(success: boolean, error?: string): string {
  if (success) return " · Done";
  if (error === DEFERRED_WRITE_TEXT) return " · Waiting for the previous action";
  if (error?.startsWith("superseded")) return " · Re-issued below";
  return " · Not completed";
}

/** The finished line, with the card's summary between the verb and the outcome when given. */
export function toolFinishedLine(toolName: string, success: boolean, error?: string, summary?: string | null): string {
  return toolDoneVerb(toolName) + (summary ? ` · ${summary}` : "") + toolOutcomeSuffix(success, error);
}

/** The text stored as the content of a finished tool message. */
export function toolStatusLine(toolName: string, success: boolean, error?: string): string {
  return toolFinishedLine(toolName, success, error);
}
