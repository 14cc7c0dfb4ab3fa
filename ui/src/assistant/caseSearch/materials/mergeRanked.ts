// Ranked lists fused into one by reciprocal rank: an item at position p of a
// list adds 1 / (60 + p + 1), so agreement between lists lifts an item and
// no single list's scores need to be comparable with another's.
import { RRF_K } from "../../../foundation/data";

export function mergeRanked<T>(lists: readonly (readonly T[])[], key: (item: T) => string): T[] {
  const fused = new Map<string, { item: T; score: number; first: number }>();
  let seen = 0;
  for (const list of lists) {
    list.forEach((item, position) => {
      const k = key(item);
      const share = 1 / (RRF_K + position + 1);
      const entry = fused.get(k);
      if (entry) entry.score += share;
      else fused.set(k, { item, score: share, first: seen++ });
    });
  }
  return [...fused.values()].sort((a, b) => b.score - a.score || a.first - b.first).map((e) => e.item);
}
