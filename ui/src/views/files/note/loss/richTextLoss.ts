// Whether a note survives the rich editor: its body goes through a headless
// rich editor and back, both texts are rendered and compared, and what the
// round trip has fewer of is named. A body made only of what the editor holds
// exactly is known to survive from its reading alone, and skips the trip
// (which costs many times the reading); the text the editor would write for
// it is then worked out only when asked for. The answers for the last few
// texts are kept, since a note is checked when it opens and again on a switch.
import { joinFrontMatter, splitFrontMatter } from "../frontMatter";
import { readMarkdown } from "./comparedMarkdown";
import { countParts, type TextParts } from "./lossCounts";
import { COUNTED_PARTS, formulasAsWrittenPhrase, INLINE_CODE_PHRASE, linkAddressPhrase, partPhrase, SOME_FORMATTING } from "./lossPhrases";
import { plainlyHeld } from "./plainlyHeld";
import { encodeImageBlanks, prepareForRichEditor } from "./prepareBody";
import { richRoundTrip } from "./roundTrip";

export interface RichTextLoss {
  /** The front matter and the body as the rich editor would write it. */
  normalized: string;
  lossy: boolean;
  lost: string[];
}

export const LOSS_CHECKS_KEPT = 8;
const kept = new Map<string, RichTextLoss>();

function differingPositions(a: readonly string[], b: readonly string[]): number {
  let n = 0;
  for (let i = 0; i < Math.max(a.length, b.length); i++) if (a[i] !== b[i]) n++;
  return n;
}

function lostParts(before: TextParts, after: TextParts): string[] {
  const phrases: string[] = [];
  const tablesLost = after.counts.tables < before.counts.tables;
  for (const part of COUNTED_PARTS) {
    if (part === "tableRows" && tablesLost) continue;
    const lost = before.counts[part] - after.counts[part];
    if (lost > 0) phrases.push(partPhrase(part, lost));
  }
  return phrases;
}

function unusedReferences(body: ReturnType<typeof readMarkdown>, trip: ReturnType<typeof readMarkdown>, tripParts: TextParts): number {
  const reached = new Set(tripParts.addresses);
  for (const reference of Object.values(trip.references)) reached.add(reference.href);
  return Object.values(body.references).filter((reference) => !reached.has(reference.href)).length;
}

/** The answer for a body that loses nothing, with the editor's text written on first reading. */
function keptWhole(frontMatter: string, body: string): RichTextLoss {
  let normalized: string | null = null;
  return {
    get normalized() {
      normalized ??= joinFrontMatter(frontMatter, richRoundTrip(prepareForRichEditor(body)));
      return normalized;
    },
    lossy: false,
    lost: [],
  };
}

function check(text: string): RichTextLoss {
  const { frontMatter, body } = splitFrontMatter(text);
  const prepared = encodeImageBlanks(body);
  const before = readMarkdown(prepared);
  if (prepared === body && plainlyHeld(before)) return keptWhole(frontMatter, body);
  return lossByRoundTrip(text, before);
}

/** The answer by the round trip through the headless editor, whatever the body holds. */
export function lossByRoundTrip(text: string, read?: ReturnType<typeof readMarkdown>): RichTextLoss {
  const { frontMatter, body } = splitFrontMatter(text);
  const before = read ?? readMarkdown(encodeImageBlanks(body));
  const roundTrip = richRoundTrip(prepareForRichEditor(body));
  const after = readMarkdown(roundTrip);
  const beforeParts = countParts(before.tokens);
  const afterParts = countParts(after.tokens);
  const differs = before.html !== after.html;

  const lost = differs ? lostParts(beforeParts, afterParts) : [];
  const formulaPhraseGiven = lost.some((p) => /formulas?$/.test(p));
  const formulasMoved = differingPositions(beforeParts.formulas, afterParts.formulas);
  if (formulasMoved > 0 && !formulaPhraseGiven) lost.push(formulasAsWrittenPhrase(formulasMoved));
  if (differingPositions(beforeParts.inlineCode, afterParts.inlineCode) > 0) lost.push(INLINE_CODE_PHRASE);
  const unused = unusedReferences(before, after, afterParts);
  if (unused > 0) lost.push(linkAddressPhrase(unused));

  const lossy = differs || lost.length > 0;
  return { normalized: joinFrontMatter(frontMatter, roundTrip), lossy, lost: lossy && lost.length === 0 ? [SOME_FORMATTING] : lost };
}

export function richTextLoss(text: string): RichTextLoss {
  const known = kept.get(text);
  if (known) {
    kept.delete(text);
    kept.set(text, known);
    return known;
  }
  const answer = check(text);
  kept.set(text, answer);
  if (kept.size > LOSS_CHECKS_KEPT) kept.delete(kept.keys().next().value!);
  return answer;
}
