// When deleting part of a case asks first. Findings and steps ask only in a
// team space, where the deletion reaches everyone; there a finding of the
// user's own goes at once, and someone else's names whose it is. A custom
// section's entry always asks.
import { SECTION_TEXTS } from "../caseTexts";
import type { Author } from "../memberNames";

export interface DeleteAsk {
  ask: boolean;
  question: string;
}

export function findingDelete(team: boolean, author: Author): DeleteAsk {
  if (!team || author.kind === "own") return { ask: false, question: SECTION_TEXTS.deleteThisFinding };
  if (author.kind === "member") return { ask: true, question: SECTION_TEXTS.deleteNamedFinding(author.name) };
  if (author.kind === "former") return { ask: true, question: SECTION_TEXTS.deleteFormerFinding };
  return { ask: true, question: SECTION_TEXTS.deleteThisFinding };
}

export const stepDelete = (team: boolean): DeleteAsk => ({ ask: team, question: SECTION_TEXTS.deleteThisStep });
export const entryDelete = (): DeleteAsk => ({ ask: true, question: SECTION_TEXTS.deleteThisEntry });
