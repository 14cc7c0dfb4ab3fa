// The words and node types the link rules judge by, and the predicates over a
// link end built from them. Words match whole, in any letter case.

export interface JudgedNode {
  node_type: string;
  title: string;
  /** The first 600 characters of the content. */
  content: string;
}

export const FAULT_TYPES = new Set(["error_code", "defect_class", "root_cause"]);
export const CORRECTION_TYPES = new Set(["resolution", "prevention", "calibration"]);
export const ACTION_TYPES = new Set(["procedure", "maintenance", "calibration", "resolution", "prevention"]);
export const DISPLAY_TYPES = new Set(["section", "subsection", "chapter", "figure", "table", "reference_data", "document_metadata"]);
export const NEVER_ACTION_TYPES = new Set([
  "parameter", "specification", "signal", "fact", "note", "table", "figure", "reference_data", "document_metadata",
  "expert_statement", "section", "subsection", "chapter", "error_code", "defect_class", "root_cause", "warning",
  "troubleshooting",
]);

const CORRECTION_WORDS =
  /\b(?:correct|corrections?|corrective|corrects|compensates?|compensations?|compensating|calibrates?|calibrations?|calibrating|mitigates?|mitigation|countermeasures?)\b/giu;
const FAULT_WORDS =
  /\b(?:errors?|faults?|failures?|drift|loss|damaged?|wrong|stale|outdated|bad|missing|incorrect|broken|defects?|leaks?|effect)\b|\b(?:below|out of) spec|\bmis\w*/giu;
/** The fault words that keep a title from naming an action unless a correction word follows them. */
const ACTION_BLOCKING_FAULT_WORDS = /\b(?:errors?|faults?|failures?|drift|loss|defects?|leaks?)\b/giu;
const BAD_STATE_WORDS = /\b(?:stale|wrong|missing|incorrect|outdated|broken|failed|bad)\b/iu;
const ACTING_AGAINST =
  /\b(?:address|addresses|addressing|compensates|compensated|compensating|compensate for|counteract(?:s|ed|ing)?|suppress(?:es|ed|ing)?)\b|\b(?:correct|corrects|corrected|correcting) for\b|\b(?:cancel|cancels|cancelled|cancelling)(?: out)? the\b/iu;
const DISPLAY_TITLE = /^(?:figure|fig\.|table)\s*\p{L}?\s*\d/iu;
const STOP_WORDS = new Set(["the", "and", "for", "with", "from", "into", "onto", "over", "under"]);

/** Where the last match of a class starts, or -1. */
function lastMatch(pattern: RegExp, text: string): number {
  let last = -1;
  for (const m of text.matchAll(pattern)) last = m.index;
  return last;
}

const has = (pattern: RegExp, text: string) => lastMatch(pattern, text) >= 0;

export const hasCorrectionWord = (text: string) => has(CORRECTION_WORDS, text);
export const hasFaultWord = (text: string) => has(FAULT_WORDS, text);
export const actingAgainst = (rationale: string) => ACTING_AGAINST.test(rationale);

export function isDisplay(n: JudgedNode): boolean {
  return DISPLAY_TYPES.has(n.node_type) || DISPLAY_TITLE.test(n.title.trim());
}

export function mayBeAction(n: JudgedNode): boolean {
  if (NEVER_ACTION_TYPES.has(n.node_type) || isDisplay(n) || BAD_STATE_WORDS.test(n.title)) return false;
  const fault = lastMatch(ACTION_BLOCKING_FAULT_WORDS, n.title);
  return fault < 0 || fault < lastMatch(CORRECTION_WORDS, n.title);
}

export function isCorrection(n: JudgedNode): boolean {
  return mayBeAction(n) && (CORRECTION_TYPES.has(n.node_type) || hasCorrectionWord(n.title));
}

export function actsAsCorrection(n: JudgedNode): boolean {
  return isCorrection(n) || (mayBeAction(n) && hasCorrectionWord(n.content.slice(0, 240)));
}

export function titleNamesCorrection(n: JudgedNode): boolean {
  const correction = lastMatch(CORRECTION_WORDS, n.title);
  return correction >= 0 && correction > lastMatch(FAULT_WORDS, n.title);
}

export function isFault(n: JudgedNode): boolean {
  if (isDisplay(n)) return false;
  if (FAULT_TYPES.has(n.node_type)) return true;
  return !actsAsCorrection(n) && !titleNamesCorrection(n) && hasFaultWord(n.title);
}

const words = (text: string): string[] => text.toLowerCase().match(/[\p{L}\p{Nd}]+/gu) ?? [];

/** Title words as the "corrects" rule compares them: 3 letters or more, no filler, a plural s dropped. */
function keyWords(text: string): string[] {
  return words(text)
    .filter((w) => w.length >= 3 && !STOP_WORDS.has(w))
    .map((w) => (w.length > 4 && w.endsWith("s") && !w.endsWith("ss") ? w.slice(0, -1) : w));
}

/** The correction's title names what it corrects before its correction word ("Stage drift correction"). */
export function corrects(correction: JudgedNode, fault: JudgedNode): boolean {
  if (hasCorrectionWord(fault.title)) return false;
  const title = correction.title.trim();
  const word = [...title.matchAll(CORRECTION_WORDS)].find((m) => m.index > 0);
  if (!word) return false;
  const faultWords = new Set(keyWords(fault.title));
  return keyWords(title.slice(0, word.index)).every((w) => faultWords.has(w));
}

/** Whether a's title and opening text name b. */
export function mentions(a: JudgedNode, b: JudgedNode): boolean {
  const text = `${a.title} ${a.content.slice(0, 600)}`.toLowerCase();
  const title = b.title.trim().toLowerCase();
  if (title.length >= 3 && text.includes(title)) return true;
  const long = words(title).filter((w) => w.length >= 4);
  return long.length > 0 && long.every((w) => text.includes(w));
}

const ACRONYM = /^[A-Z]{2,6}$/;
const NAME_WORD = /[\p{L}\p{Nd}][\p{L}\p{Nd}'-]*/gu;
const escape = (text: string) => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The last words of `text` whose initials spell the acronym, as written; null when they do not. */
function spelledOut(text: string, acronym: string): string | null {
  const found = text.match(NAME_WORD) ?? [];
  if (found.length < acronym.length) return null;
  const last = found.slice(found.length - acronym.length);
  const initials = last.map((w) => w[0].toUpperCase()).join("");
  return initials === acronym ? last.join(" ") : null;
}

/** A node titled by an acronym its text writes out is judged under the written-out name. */
export function expandAcronym<N extends JudgedNode>(n: N): N {
  const acronym = n.title.trim();
  if (!ACRONYM.test(acronym)) return n;
  const text = n.content.slice(0, 600);
  const a = escape(acronym);
  const nameFirst = new RegExp(`([^()\\[\\]]*)[(\\[]\\s*${a}\\s*[)\\]]`, "u").exec(text);
  const acronymFirst = new RegExp(`\\b${a}\\s*[(\\[]([^()\\[\\]]*)[)\\]]`, "u").exec(text);
  const expanded = (nameFirst && spelledOut(nameFirst[1], acronym)) ?? (acronymFirst && spelledOut(acronymFirst[1], acronym));
  return expanded ? { ...n, title: expanded } : n;
}
