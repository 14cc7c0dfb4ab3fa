// One assistant turn (`runChatTurn`) and what it is made of: the system
// prompt, the messages, the rounds with their tool dispatch, the closing
// with the safety check and the cost, and the set of running turns.
export * from "./turnTypes";
export { runChatTurn } from "./runChatTurn";
export { activeTurnCount, addRunningTurn, registerTurn, sessionAnswering, stopAllTurns, stopTurn } from "./turns";
export { buildSystemPrompt, type PromptInput, type SystemPrompt } from "./prompt/buildSystemPrompt";
export { PROMPT_BLOCK_CACHE } from "./prompt/promptBlockCache";
export { registerMentionProvider, type MentionProvider, type MentionChunk } from "./prompt/mentions/mentionProviders";
export { READ_RESULT_CACHE, SESSION_MACHINE } from "./dispatch/readCache";
export { recordLookupMiss, LOOKUP_MISSES_KEPT, type LookupMissKind } from "./dispatch/lookupMisses";
export { answerSafetyCheck } from "./safety/answerSafetyCheck";
export { PRICE_TABLE, turnCost } from "./closing/cost";
export { installChatCacheListeners, forgetChatCaches } from "./chatCaches";
export { autoAttachedAreas } from "./messages/autoAttachedAreas";

import { installChatCacheListeners } from "./chatCaches";
import { registerBuiltInMentionProviders } from "./prompt/mentions/builtInProviders";

/** The start-up's part: the cache listeners and the built-in mention providers. */
export function registerChatTurns(): void {
  installChatCacheListeners();
  registerBuiltInMentionProviders();
}
