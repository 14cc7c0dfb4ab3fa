// The digest of get_procedure: the procedure, where it is cited from, whether
// it applies, and its recorded fields.
import { clip, composeDigest, isRecord, labelled, listOf, textOf } from "./digestText";

function fieldValue(value: unknown): string {
  if (Array.isArray(value)) return value.map((v) => (isRecord(v) ? JSON.stringify(v) : textOf(v))).join("; ");
  if (isRecord(value)) return JSON.stringify(value);
  return textOf(value);
}

export function digestProcedure(data: unknown): string {
  const answer = isRecord(data) ? data : {};
  const citation = clip(answer.citation, 160);
  const fields = isRecord(answer.fields) ? answer.fields : {};
  const others = listOf(answer.other_versions).map(fieldValue).filter(Boolean);
  return composeDigest({
    head: [
      `procedure ${clip(answer.procedure, 120)}${citation ? ` [${citation}]` : ""}`,
      ...labelled("valid for", answer.valid_for, 200),
      ...labelled("not recorded", listOf(answer.not_recorded).map(textOf).join(", "), 200),
      ...labelled("note", answer.note, 500),
    ],
    items: [
      ...Object.entries(fields).map(([name, value]) => `${name}: ${clip(fieldValue(value), 800)}`),
      ...(others.length ? [`other versions: ${clip(others.join("; "), 300)}`] : []),
    ],
  });
}
