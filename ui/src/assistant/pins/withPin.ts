// The rules a new pin must meet: a short title, content of bounded size, a
// bounded number of pins and a bounded total. A pin with the same title
// (trimmed, any case) is replaced, keeping its id; the new pin goes last.
import { newId, nowIso } from "../../foundation/data";
import type { Pin } from "./pins";

export const MAX_PINS = 8;
export const MAX_PIN_CHARS = 4000;
export const MAX_PINS_TOTAL_CHARS = 12000;
export const MAX_PIN_TITLE_CHARS = 120;

export const sameTitle = (a: string, b: string): boolean => a.trim().toLowerCase() === b.trim().toLowerCase();
const collapsed = (text: string) => text.replace(/\s+/g, " ").trim();
const quoted = (pins: readonly Pin[]) => pins.map((p) => `"${p.title}"`).join(", ");

export type PinOutcome = { ok: true; pins: Pin[]; pin: Pin } | { ok: false; error: string };

export function withPin(pins: readonly Pin[], titleGiven: string, content: string): PinOutcome {
  const title = collapsed(titleGiven);
  if (title === "") return { ok: false, error: "title is required" };
  if (title.length > MAX_PIN_TITLE_CHARS) {
    return { ok: false, error: `title is at most ${MAX_PIN_TITLE_CHARS} characters: a short label for the result.` };
  }
  if (content.trim() === "") {
    return { ok: false, error: "content is required: the table, equation or result to keep word for word" };
  }
  if (content.length > MAX_PIN_CHARS) {
    return {
      ok: false,
      error: `This result is ${content.length} characters; a pin holds at most ${MAX_PIN_CHARS}. Pin the decisive part (the final table or equation), not the derivation.`,
    };
  }
  const replaced = pins.find((p) => sameTitle(p.title, title));
  const others = pins.filter((p) => p !== replaced);
  if (others.length >= MAX_PINS) {
    return {
      ok: false,
      error: `${MAX_PINS} results are pinned already (${quoted(others)}). Unpin one that no longer matters first.`,
    };
  }
  const pin: Pin = { id: replaced?.id || newId(), title, content, pinned_at: nowIso() };
  const next = [...others, pin];
  const total = next.reduce((sum, p) => sum + p.title.length + p.content.length, 0);
  if (total > MAX_PINS_TOTAL_CHARS) {
    return {
      ok: false,
      error: `The pins would hold ${total} characters; together they hold at most ${MAX_PINS_TOTAL_CHARS}. Unpin one first.`,
    };
  }
  return { ok: true, pins: next, pin };
}
