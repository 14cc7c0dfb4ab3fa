// Which areas of an index a question or a taught fact is about, by the words
// they share: cheap enough to run on every message.

const STOP = new Set([
  "the", "a", "an", "of", "and", "or", "to", "in", "on", "for", "with", "is", "are", "was", "be",
  "this", "that", "it", "its", "as", "at", "by", "from", "when", "not", "no", "has", "have",
]);

/** The words of three or more letters or digits, lower-cased, without the common ones. */
export function overlapTokens(text: string): Set<string> {
  const out = new Set<string>();
  for (const word of text.toLowerCase().match(/[\p{L}\p{N}]{3,}/gu) ?? []) if (!STOP.has(word)) out.add(word);
  return out;
}

export interface RankableArea {
  slug: string;
  title: string;
  sample: string;
}

export interface RankedArea<A extends RankableArea = RankableArea> {
  area: A;
  score: number;
}

const wordsOf = (text: string): Set<string> => new Set(text.toLowerCase().match(/[\p{L}\p{N}]+/gu) ?? []);

/** A point per shared word, one more when the area's title has it; areas that share nothing are left out. */
export function rankAreasByOverlap<A extends RankableArea>(text: string, areas: readonly A[]): RankedArea<A>[] {
  const tokens = [...overlapTokens(text)];
  const ranked: RankedArea<A>[] = [];
  for (const area of areas) {
    const title = wordsOf(area.title);
    const all = wordsOf(`${area.title} ${area.sample}`);
    let score = 0;
    for (const t of tokens) score += (all.has(t) ? 1 : 0) + (title.has(t) ? 1 : 0);
    if (score > 0) ranked.push({ area, score });
  }
  return ranked.sort((a, b) => b.score - a.score);
}
