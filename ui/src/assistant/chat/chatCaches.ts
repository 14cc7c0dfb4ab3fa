// The window events that make the turn's caches stale: a change made without
// a card ("workspace-changed") empties the prompt blocks and every session's
// reads, a case header set elsewhere ("case-header-changed") the reads.
import { PAGE_EVENTS } from "../../foundation/shell/page/pageEvents";
import { READ_RESULT_CACHE, SESSION_MACHINE } from "./dispatch/readCache";
import { PROMPT_BLOCK_CACHE } from "./prompt/promptBlockCache";

const onWorkspaceChanged = () => {
  PROMPT_BLOCK_CACHE.clear();
  READ_RESULT_CACHE.clear();
};
const onCaseHeaderChanged = () => READ_RESULT_CACHE.clear();

let installed = false;

/** Listens once for the run of the window. */
export function installChatCacheListeners(): void {
  if (installed) return;
  installed = true;
  window.addEventListener(PAGE_EVENTS.workspaceChanged, onWorkspaceChanged);
  window.addEventListener(PAGE_EVENTS.caseHeaderChanged, onCaseHeaderChanged);
}

/** Empties every cache of the turns (tests start from nothing). */
export function forgetChatCaches(): void {
  PROMPT_BLOCK_CACHE.clear();
  READ_RESULT_CACHE.clear();
  SESSION_MACHINE.clear();
}
