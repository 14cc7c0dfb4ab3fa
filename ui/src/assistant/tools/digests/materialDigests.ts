// The digest of search_materials, in its ranked form (`results`) and in its
// grouped form (knowledge, past cases, document sections).
import { nodeLine } from "./knowledgeDigests";
import { clip, composeDigest, isRecord, labelled, pageRange, recordsOf, textOf } from "./digestText";

function sectionLine(section: Record<string, unknown>): string {
  const where = [clip(section.document, 80), clip(section.title, 100)].filter(Boolean).join(" > ");
  const pages = pageRange(section.page_start, section.page_end);
  return `section: ${where}${pages ? ` ${pages}` : ""}`;
}

function resultLine(result: Record<string, unknown>, index: number): string {
  const where = clip(result.where, 60);
  const validity = clip(result.valid_for, 110);
  const excerpt = clip(result.excerpt, 600);
  return (
    `${index + 1}. [${clip(result.tier, 30)}] ${clip(result.title, 80)}` +
    (where ? ` (${where})` : "") +
    (validity ? ` {${validity}}` : "") +
    (excerpt ? `: ${excerpt}` : "")
  );
}

function caseLine(found: Record<string, unknown>): string {
  const state = [clip(found.status, 30), clip(found.outcome, 60)].filter(Boolean).join(", ");
  return `case: ${clip(found.title, 100)}${state ? ` (${state})` : ""}`;
}

export function digestSearchMaterials(data: unknown): string {
  const answer = isRecord(data) ? data : {};
  const sections = recordsOf(answer.document_sections);
  if (!Array.isArray(answer.results) && (answer.knowledge !== undefined || answer.past_investigations !== undefined)) {
    const knowledge = recordsOf(answer.knowledge);
    const cases = recordsOf(answer.past_investigations);
    return composeDigest({
      head: [`${knowledge.length} knowledge, ${cases.length} past cases, ${sections.length} document sections`],
      items: [
        ...knowledge.map((node, i) => `${i + 1}. ${nodeLine(node)}`),
        ...cases.map(caseLine),
        ...sections.map(sectionLine),
      ],
      tail: labelled("note", answer.note, 400),
    });
  }
  const results = recordsOf(answer.results);
  const total = textOf(answer.total);
  return composeDigest({
    head: [`${results.length} results${total ? ` of ${total}` : ""}, ${sections.length} document sections`],
    items: [...results.map(resultLine), ...sections.map(sectionLine)],
    tail: [
      ...(textOf(answer.next_cursor) ? ["more: next_cursor given"] : []),
      ...labelled("hint", answer.hint, 300),
      ...labelled("note", answer.scope_note, 300),
    ],
  });
}
