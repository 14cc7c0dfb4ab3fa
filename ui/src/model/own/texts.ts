// What the user reads when the own route fails, and the note a model without
// tools gets in its instructions.
import type { RefusalCause } from "./refusalCause";

export const STATUS_UNREADABLE_TEXT = "Zelt could not read the connection to your own model.";
export const NOT_CONNECTED_TEXT = "No model of your own is connected. Connect one in Settings, under AI.";
export const CHANNEL_FAILED_TEXT = "The connection to your own model failed.";

export const CONTEXT_FULL_TEXT =
  "This conversation has outgrown what your model's server can hold. Ask again: Zelt shortens the earlier part of a conversation where it can. If it happens again, start a new chat, or give the model a larger context window on its server.";
export const NO_TOOLS_TEXT =
  "Your model's server refused the tools Zelt sends with every question, so this model can only chat. Check it again in Settings, under AI, and Zelt will connect it for chat only.";

/** The structured calls' own texts for the two causes. */
export const STRUCTURED_CONTEXT_FULL_TEXT =
  "Your model's server refused this request as too large for its context window: read a smaller range.";
export const STRUCTURED_NO_TOOLS_TEXT = "Your model's server refused the forced tool call.";

export const TOOL_LESS_NOTE =
  "This model is connected without tools: you cannot search the knowledge base, read documents or work cases in this conversation. Answer from what is in the conversation, and say plainly when a question needs something you cannot look up.";

/** The sentence for a refused request, by its HTTP status and, where the server named it, the reason about the key. */
export function refusalText(status: number, host: string, cause: RefusalCause = null, hasKey = true): string {
  if (status >= 300 && status <= 399) {
    return `${host} sent the request on to another address, which Zelt does not follow. Use the address it points to directly.`;
  }
  if (cause === "key_refused" && !hasKey) return `${host} wants a key for this model. Type it in Settings, under AI.`;
  if (cause === "no_access")
    return `${host} does not let this key use that model. Ask whoever runs the server for access, or choose another model in Settings, under AI.`;
  if (status === 401 || status === 403) return `${host} refused the key for this model.`;
  if (status === 404) return `${host} does not know that model. Check the name against what the server lists.`;
  if (status === 413) return `${host} refused the request as too large. The context window may be smaller than Zelt was told.`;
  if (status === 429) return `${host} is busy. Try again, or ask whoever runs it about its limits.`;
  if (status >= 500) return `${host} failed while answering (${status}).`;
  return `${host} refused the request (${status}).`;
}
