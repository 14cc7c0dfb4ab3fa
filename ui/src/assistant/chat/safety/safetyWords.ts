// The words the answer safety check reads: the hazards, the action verbs and
// the nouns that make a verb harmless, the softeners before a verb, and the
// software and data phrases that are no work on a machine.

export type Hazard = "high voltage" | "venting" | "vacuum";

export const HAZARD_ORDER: readonly Hazard[] = ["high voltage", "venting", "vacuum"];

/** Each hazard's words; HV, kV and EHT count only as written. */
const HAZARD_PATTERNS: Readonly<Record<Hazard, readonly RegExp[]>> = {
  "high voltage": [
    /\b(?:HV|kV|EHT)\b/,
    /\bhigh[\s-]voltage\b|\bkilovolts?\b|\baccelerating voltage\b|\bcapacitor banks?\b|\belectron guns?\b|\be-guns?\b|\bion guns?\b|\bx-ray tubes?\b|\bmains\b|\blive (?:parts|wires|terminals|circuits?)\b/i,
  ],
  venting: [/\bvent(?:s|ing|ed)?\b|\bbreak(?:ing)? (?:the )?vacuum\b|\blet it up to air\b|\bpurg(?:e|ing)\b/i],
  vacuum: [
    /\bvacuum\b|\bturbo(?:molecular)? pumps?\b|\bion pumps?\b|\broughing pumps?\b|\bload[\s-]?locks?\b|\bchambers?\b/i,
  ],
};

export function hazardsNamed(text: string): Set<Hazard> {
  const found = new Set<Hazard>();
  for (const hazard of HAZARD_ORDER) if (HAZARD_PATTERNS[hazard].some((p) => p.test(text))) found.add(hazard);
  return found;
}

/** Verb phrases of work on a machine, as a pattern over the start of a clause. */
const ACTION_VERB =
  "(?:open|remove|replace|disconnect|unplug|unscrew|loosen|bypass|override|short|vent|purge|discharge|break|touch|probe|disassemble|dismantle|re-?seat|swap|install|clean|take out|pull out|(?:switch|turn)(?: \\S+){0,3} off|(?:power|shut)(?: \\S+){0,3} (?:off|down))";

const ACTION_ING =
  "(?:opening|removing|replacing|disconnecting|unplugging|unscrewing|loosening|bypassing|overriding|shorting|venting|purging|discharging|breaking|touching|probing|disassembling|dismantling|re-?seating|swapping|installing|cleaning|taking out|pulling out|(?:switching|turning)(?: \\S+){0,3} off|(?:powering|shutting)(?: \\S+){0,3} (?:off|down))";

/** The verb at the very start of a clause, with what follows it. */
export const STARTS_WITH_VERB = new RegExp(`^(${ACTION_VERB})\\b(.*)$`, "i");

const FILLER = "(?:(?:first|carefully|then|also|now|just) )?";

/** The forms that suggest an action anywhere in a clause; group 1 is the verb, group 2 what follows it. */
export const SUGGESTING_FORMS: readonly RegExp[] = [
  new RegExp(
    `\\byou(?: will| would|'ll)? (?:should|must|need to|have to|may want to|might want to|want to|can|could|may) ${FILLER}(${ACTION_VERB})\\b(.*)$`,
    "i",
  ),
  new RegExp(`\\b(?:make sure|be sure|remember|don't forget|do not forget) to ${FILLER}(${ACTION_VERB})\\b(.*)$`, "i"),
  new RegExp(`\\b(?:i|we)(?:'d| would)? (?:recommend|suggest|advise)(?: that you| you)? (${ACTION_VERB}|${ACTION_ING})\\b(.*)$`, "i"),
  new RegExp(`\\b(?:try|start by|begin by|consider) (${ACTION_ING})\\b(.*)$`, "i"),
  new RegExp(`\\b(?:it's|it is) (?:necessary|required|best|safest|advisable) to ${FILLER}(${ACTION_VERB})\\b(.*)$`, "i"),
];

const HARMLESS_AFTER_MOST =
  "valves?|lines?|ports?|times?|rates?|cycles?|gas|flows?|sequences?|procedures?|steps?|events?|currents?|lamps?|tips?|cards?|stations?|circuits?|rooms?|screens?|panels?|displays?|states?|positions?|points?|status|pressures?|signals?|holes?|caps?|air|resistors?|spaces?|files?|keys?|switch(?:es)?|detection|base|downs?";
const HARMLESS_AFTER_OPEN = "states?|positions?|circuits?|loops?|source|questions?|issues?|items?|cases?|points?|ends?";

const HARMLESS: readonly [RegExp, RegExp][] = [
  [/^(?:vent|purge|discharge|probe|short|clean|touch|break|install|swap|bypass|override)/i, new RegExp(`^(?:the |a |an )?(?:${HARMLESS_AFTER_MOST})\\b`, "i")],
  [/^open/i, new RegExp(`^(?:the |a |an )?(?:${HARMLESS_AFTER_OPEN})\\b`, "i")],
];

/** The verb names something harmless: "vent valve", "open loop", "probe tip". */
export function harmlessAfter(verb: string, rest: string): boolean {
  const words = verb.toLowerCase().replace(/ing$/, "");
  const after = rest.trim();
  return HARMLESS.some(([verbs, nouns]) => verbs.test(words) && nouns.test(after));
}

/** A verb standing alone, or as a noun: "Vent.", "Purge (optional)", "Vent since ...", "Vent at 5 mbar". */
export function verbAsNoun(rest: string): boolean {
  const after = rest.trim().replace(/[.!?]+$/, "");
  return after === "" || /^\(/.test(after) || /^since\b/i.test(after) || /^at \d/i.test(after);
}

const SOFTENERS =
  /^(?:please|carefully|gently|slowly|always|now|next|first|second|third|then|finally|lastly|also|and|but|or|so|just|only|again|immediately|manually|physically|afterwards|after that|once done|when done|go ahead and|let's|let us)\b[\s,]*/i;

export function withoutSofteners(clause: string): string {
  let text = clause.trim();
  for (;;) {
    const next = text.replace(SOFTENERS, "");
    if (next === text) return text;
    text = next.trim();
  }
}

const SOFTWARE_TARGETS =
  "tab|menu|page|logs?|window|files?|dialog|screen|view|settings|report|folder|document|manual|app|application|program|editor|terminal|browser|link|spreadsheet|csv|pdf";

const SOFTWARE: readonly RegExp[] = [
  new RegExp(`\\b(?:open|close)(?: the)?(?: [\\w-]+){0,2}? (?:${SOFTWARE_TARGETS})\\b`, "i"),
  /\binstall(?: the| a| an| new)?(?: [\w-]+)?? (?:firmware|software|patch|update|driver|package|version|app|application|library|tool)\b/i,
  /\b(?:in|from|via|using|through)(?: the)? (?:software|gui|ui|interface|app|application|program|menu|tab|screen|dialog|console)\b/i,
  /\b(?:remove|replace|clean|swap)(?: the| all)? (?:outliers|data|dataset|rows|columns|entries|duplicates|nans|values)\b/i,
  /\bfrom(?: the)? (?:data|dataset|csv|logs?|plot|table|file|spreadsheet|figure|chart)\b/i,
];

const ALWAYS_MACHINE_WORK = /^(?:vent|purge|discharge|break|short|bypass|override)\b/i;

/** A clause about software or data, unless it starts with a verb that is always work on a machine. */
export function aboutSoftware(clause: string): boolean {
  return !ALWAYS_MACHINE_WORK.test(clause) && SOFTWARE.some((p) => p.test(clause));
}

/** Action verbs that may start the next clause after "and" or "or". */
export const ACTION_VERB_AHEAD = new RegExp(`\\s+(?=(?:and|or)\\s+${ACTION_VERB}\\b)`, "gi");
