// The sentences the chat controller shows: refusals, failures and notices.

export const WAIT_FOR_ATTACHMENT = "Wait for the attachment to finish processing.";
export const attachmentFailedText = (error: string | null): string => {
  const told = error?.trim() || "unknown error";
  return `Attachment failed: ${told}${/[.!?]$/.test(told) ? "" : "."} Remove it to continue.`;
};
export const SAVE_MESSAGE_FAILED = "Failed to save message";
export const SAVE_REPLY_FAILED = "Failed to save reply";
export const RESPONSE_FAILED = "Failed to get response";
export const TOOL_FAILED = "Failed to execute tool";
export const EDIT_FAILED = "Failed to edit message";
export const RETRY_FAILED = "The question was not asked again: what its failed answer left could not be cleared. Try Retry once more, or edit the question.";
export const DELETE_FAILED = "Failed to delete session";
export const RENAME_FAILED = "Failed to rename session";
export const STILL_STOPPING = "The current response is still stopping — try again in a moment.";
export const PREVIOUS_STILL_STOPPING = "The previous response is still stopping — try again in a moment.";
export const STILL_FINALIZING = "A previous response is still finalizing — try again in a moment.";

export const WAITING_FOR_CONDENSATION = "Zelt is finishing shortening this conversation so it fits your model's server.";
export const CONTEXT_FULL_SHORTENING =
  "This conversation has outgrown what your model's server can hold. Zelt is shortening its earlier part.";
export const CONTEXT_FULL_OUTCOMES = {
  shortened: "This conversation had outgrown what your model's server can hold, so Zelt has shortened its earlier part. Ask again.",
  nothing:
    "This question does not fit in what your model's server can hold, and there is too little earlier conversation to shorten. Give the model a larger context window on its server, or ask for less at once.",
  failed:
    "This conversation has outgrown what your model's server can hold, and Zelt could not shorten it this time. Ask again to try once more, or start a new chat.",
} as const;

/** The chat's line once a recording to the knowledge base settled. */
export function ingestSettledText(s: { title: string; failed: boolean; nodes: number; links: number }): string {
  const title = s.title.trim();
  if (s.failed) {
    return `Recording ${title ? `"${title}"` : "the note"} did not finish. The note is saved as a document; open the card above to retry.`;
  }
  const items = `${s.nodes} ${s.nodes === 1 ? "item" : "items"} extracted`;
  const links = s.links > 0 ? `, ${s.links} ${s.links === 1 ? "link" : "links"} connected into existing knowledge` : "";
  return `Recorded ${title || "the note"} to the knowledge base: ${items}${links}.`;
}
