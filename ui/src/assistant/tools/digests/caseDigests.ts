// Digests of the case reads and the critique: similar_cases,
// search_investigations and critique.
import { clip, composeDigest, counted, cutKeepingLines, isRecord, labelled, recordsOf, textOf } from "./digestText";

/** A critique report is needed again later in full, so it keeps more than other digests. */
export const CRITIQUE_DIGEST_LIMIT = 3000;

function fixHeld(value: unknown): string {
  if (value === true) return "yes";
  if (value === false) return "no";
  return clip(value, 60);
}

export function digestCases(data: unknown): string {
  const answer = isRecord(data) ? data : {};
  const cases = recordsOf(answer.cases);
  return composeDigest({
    head: [counted(typeof answer.count === "number" ? answer.count : cases.length, "case")],
    items: cases.map((found, i) => {
      const state = [clip(found.status, 30), clip(found.outcome, 60)].filter(Boolean).join(", ");
      const parts = [
        `${i + 1}. ${clip(found.title, 100)}${state ? ` (${state})` : ""}`,
        ...labelled("why", found.why, 200),
        ...labelled("header", found.header, 200),
        ...labelled("fix held", fixHeld(found.fix_held), 60),
        ...labelled("conclusion", found.conclusion, 300),
      ];
      return parts.join("; ");
    }),
    tail: labelled("note", answer.note, 400),
  });
}

export function digestCritique(data: unknown): string {
  const answer = isRecord(data) ? data : {};
  const report = textOf(answer.report).trim();
  return cutKeepingLines(`Critique of ${clip(answer.target, 120)}:\n${report}`, CRITIQUE_DIGEST_LIMIT);
}
