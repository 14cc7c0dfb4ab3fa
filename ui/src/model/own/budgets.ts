// How much of an own model's context window an answer may take, and what is
// left for the prompt: the chat loop plans its context with these.

const UNKNOWN_WINDOW = 16384;

const known = (window: number | null | undefined): window is number =>
  typeof window === "number" && Number.isFinite(window) && window > 0;

export function ownModelAnswerBudget(asked: number, window: number | null | undefined): number {
  if (!known(window)) return Math.min(asked, 4096);
  return Math.max(512, Math.min(asked, Math.floor(window / 8)));
}

export function ownModelPromptBudget(asked: number, window: number | null | undefined): number {
  const size = known(window) ? window : UNKNOWN_WINDOW;
  return Math.max(1, size - ownModelAnswerBudget(asked, window));
}
