// When the assistant last searched broadly with no case bound, for this run
// of the window: a case opened soon after is told that its first results came
// before its mechanism map.
let markedAt: number | null = null;

export function markPreCaseRetrieval(): void {
  markedAt = Date.now();
}

/** The time of the mark (ms), cleared as it is read; null without one. */
export function takePreCaseRetrievalMark(): number | null {
  const at = markedAt;
  markedAt = null;
  return at;
}
