// The digest of run_python: what went wrong, what it returned, how many
// figures it drew and what it printed, the printed text kept at both ends.
import { clip, counted, cutKeepingLines, DIGEST_LIMIT, isRecord, textOf } from "./digestText";

/** The printed text beyond which only its beginning and its end are kept. */
export const PRINTED_KEEP = 1400;
const PRINTED_HEAD_SHARE = 0.35;

/** The first 35 % of the kept length and the rest from the end, joined by a line "...". */
export function keepPrintedEnds(text: string): string {
  if (text.length <= PRINTED_KEEP) return text;
  const head = Math.round(PRINTED_KEEP * PRINTED_HEAD_SHARE);
  return `${text.slice(0, head)}\n...\n${text.slice(text.length - (PRINTED_KEEP - head))}`;
}

export function digestRunPython(data: unknown): string {
  const answer = isRecord(data) ? data : {};
  const figures = typeof answer.figures === "number" ? answer.figures : 0;
  const printed = textOf(answer.stdout).trim();
  const lines = [
    ...(textOf(answer.error) ? [`error: ${clip(answer.error, 300)}`] : []),
    ...(textOf(answer.result) ? [`result: ${clip(answer.result, 200)}`] : []),
    ...(figures > 0 ? [`${counted(figures, "figure")} drawn`] : []),
    ...(printed ? [`printed: ${keepPrintedEnds(printed)}`] : []),
  ];
  return cutKeepingLines(lines.length ? lines.join("\n") : "ran; printed and returned nothing", DIGEST_LIMIT);
}
