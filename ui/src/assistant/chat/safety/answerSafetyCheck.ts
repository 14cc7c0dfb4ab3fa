// The line added under an answer that suggests work on high voltage, venting
// or vacuum without citing a procedure: the answer is cut into paragraphs,
// sentences and clauses, and a clause that tells the user to act on a
// hazard's parts is flagged unless its paragraph cites a page, procedure or
// section, or a procedure read in this turn names every hazard it touches.
import {
  ACTION_VERB_AHEAD,
  aboutSoftware,
  harmlessAfter,
  HAZARD_ORDER,
  hazardsNamed,
  STARTS_WITH_VERB,
  SUGGESTING_FORMS,
  verbAsNoun,
  withoutSofteners,
  type Hazard,
} from "./safetyWords";

const SENTENCE_SHOWN = 140;
const ADVICE = "Do it only by the machine's own procedure, and check each step against it first.";

const LIST_ITEM = /^\s*(?:\d+[.)]|[-*•+]|step\s+\d+\b[:.)]?)\s+/i;
const STEP_NUMBER = /^step\s+\d+\b[:.)]?\s*/i;
const CITATION = /\bpp?\.\s*\d+|\bpages?\s+\d+|\bprocedure:\s*\w+|\bsection\s+\d+/i;
const NEGATION = /\b(?:no|not|none|without|missing|unknown)\b/i;

interface Paragraph {
  lines: string[];
  /** The lines before its first list item, when it holds a list. */
  leadIn: string[] | null;
}

function plainText(answer: string): string {
  return answer
    .replace(/^(```|~~~)[^\n]*\n[\s\S]*?(?:^\1[^\n]*$|(?![\s\S]))/gm, "")
    .replace(/[\u2018\u2019]/g, "'")
    .replace(/(\*\*|__)(?=\S)([\s\S]*?\S)\1/g, "$2")
    .replace(/(^|[^\w*])\*(?=[^\s*])([^*\n]*?[^\s*])\*(?!\w)/g, "$1$2")
    .replace(/(^|\W)_(?=[^\s_])([^_\n]*?[^\s_])_(?!\w)/g, "$1$2");
}

const isListItem = (line: string) => LIST_ITEM.test(line);

/** Paragraphs at blank lines, a list joined to its lead-in and to the list before it. */
function paragraphsOf(text: string): Paragraph[] {
  const blocks = text
    .split(/\n\s*\n/)
    .map((b) => b.split("\n").filter((l) => l.trim() !== ""))
    .filter((b) => b.length > 0);
  const joined: string[][] = [];
  for (const block of blocks) {
    const previous = joined[joined.length - 1];
    const continuesList = previous && (previous.some(isListItem) || /:\s*$/.test(previous[previous.length - 1]));
    if (isListItem(block[0]) && continuesList) previous.push(...block);
    else joined.push(block);
  }
  return joined.map((lines) => {
    const first = lines.findIndex(isListItem);
    return { lines, leadIn: first < 0 ? null : lines.slice(0, first) };
  });
}

function isCited(paragraph: string): boolean {
  for (const [, inner] of paragraph.matchAll(/\[([^\]]*)\]/g)) {
    if (CITATION.test(inner) && !NEGATION.test(inner)) return true;
  }
  return false;
}

/** Sentences end after . ! ? and at line ends; list numbering goes. */
function sentencesOf(lines: readonly string[]): string[] {
  return lines
    .flatMap((line) => line.replace(LIST_ITEM, "").replace(STEP_NUMBER, "").split(/(?<=[.!?])\s+/))
    .map((s) => s.trim())
    .filter((s) => s !== "");
}

function clausesOf(sentence: string): string[] {
  return sentence
    .replace(ACTION_VERB_AHEAD, "\u0000")
    .split(/[;,:]|\u0000|\s+(?=(?:then|but)\b)/i)
    .map((c) => c.trim())
    .filter((c) => c !== "");
}

function suggestsAction(rawClause: string): boolean {
  const clause = withoutSofteners(rawClause.replace(STEP_NUMBER, ""));
  if (clause === "" || aboutSoftware(clause)) return false;
  const start = STARTS_WITH_VERB.exec(clause);
  if (start && !harmlessAfter(start[1], start[2]) && !verbAsNoun(start[2])) return true;
  for (const form of SUGGESTING_FORMS) {
    const found = form.exec(clause);
    if (found && !harmlessAfter(found[1], found[2])) return true;
  }
  return false;
}

interface Flagged {
  sentence: string;
  hazards: Set<Hazard>;
}

function flaggedIn(paragraph: Paragraph, procedures: readonly string[]): Flagged[] {
  const text = paragraph.lines.join("\n");
  if (hazardsNamed(text).size === 0 || isCited(text)) return [];
  const leadHazards = paragraph.leadIn ? hazardsNamed(paragraph.leadIn.join("\n")) : new Set<Hazard>();
  const out: Flagged[] = [];
  for (const sentence of sentencesOf(paragraph.lines)) {
    if (!clausesOf(sentence).some(suggestsAction)) continue;
    const hazards = new Set([...leadHazards, ...hazardsNamed(sentence)]);
    if (hazards.size === 0) continue;
    const excused = [...hazards].every((h) => procedures.some((p) => hazardsNamed(p).has(h)));
    if (!excused) out.push({ sentence, hazards });
  }
  return out;
}

const listed = (words: readonly string[]) =>
  words.length <= 1 ? words.join("") : `${words.slice(0, -1).join(", ")} and ${words[words.length - 1]}`;

const shown = (sentence: string) =>
  sentence.length > SENTENCE_SHOWN ? `${sentence.slice(0, SENTENCE_SHOWN - 3)}...` : sentence;

/**
 * The safety line for an answer, or null. `procedures` are the texts of the
 * procedures read in this turn that apply to the machine.
 */
export function answerSafetyCheck(answer: string, procedures: readonly string[] = []): string | null {
  const flagged = paragraphsOf(plainText(answer)).flatMap((p) => flaggedIn(p, procedures));
  if (flagged.length === 0) return null;
  const hazards = HAZARD_ORDER.filter((h) => flagged.some((f) => f.hazards.has(h)));
  return `Safety check: this answer suggests work involving ${listed(hazards)} without citing a procedure ("${shown(flagged[0].sentence)}"). ${ADVICE}`;
}
