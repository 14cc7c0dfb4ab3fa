// The long probe's message: the first code, made-up maintenance lines about
// the size of a real conversation with the second code in their middle, and
// the question.
import { CODES_QUESTION, FIRST_CODE_END, FIRST_CODE_LEAD, SECOND_CODE_END, SECOND_CODE_LEAD } from "./checkTexts";

/** Tokens the message is meant to fill; about 13 tokens a line. */
export const LONG_MESSAGE_TOKENS = 24000;
export const FILLER_LINE_COUNT = Math.ceil(LONG_MESSAGE_TOKENS / 13);
/** The second code goes before this filler line. */
export const SECOND_CODE_BEFORE = 923;

const PARTS = ["pump", "valve", "fan", "heater", "sensor", "motor", "filter", "belt", "relay", "gauge", "hose", "switch"];
const PLACES = ["north bay", "south bay", "east wall", "west wall", "upper deck", "lower deck", "front line", "back room"];
const ACTIONS = ["was checked", "was cleaned", "was replaced", "was adjusted", "was logged", "was inspected", "was tested"];
const FINDINGS = ["found steady", "found worn", "found loose", "found clean", "found warm", "found quiet", "found dusty", "found tight", "found noisy"];

export function fillerLine(l: number): string {
  const part = PARTS[l % 12];
  const place = PLACES[Math.floor(l / 12) % 8];
  const action = ACTIONS[Math.floor(l / 96) % 7];
  const finding = FINDINGS[Math.floor(l / 672) % 9];
  return "The " + part + " on the " + place + " " + action + " and " + finding + ".";
}

export function longMessage(first: string, second: string): string {
  const lines = [FIRST_CODE_LEAD + first + FIRST_CODE_END];
  for (let l = 0; l < FILLER_LINE_COUNT; l++) {
    if (l === SECOND_CODE_BEFORE) lines.push(SECOND_CODE_LEAD + second + SECOND_CODE_END);
    lines.push(fillerLine(l));
  }
  lines.push(CODES_QUESTION);
  return lines.join("\n");
}
