// Digests of the document and index reads: get_document_map and get_index_area.
import { clip, composeDigest, cutKeepingLines, isRecord, labelled, pageRange, recordsOf, textOf } from "./digestText";

export function digestDocumentMap(data: unknown): string {
  const answer = isRecord(data) ? data : {};
  const sections = recordsOf(answer.sections);
  const head = [
    clip(answer.name, 120),
    textOf(answer.page_count) ? `${textOf(answer.page_count)} pages` : "",
    `${sections.length} sections`,
    clip(answer.extraction_state, 40),
  ]
    .filter(Boolean)
    .join(", ");
  const ranges = Array.isArray(answer.deep_read_ranges) && answer.deep_read_ranges.length > 0 ? answer.deep_read_ranges : null;
  return composeDigest({
    head: [head],
    items: sections.map((section, i) => {
      const pages = pageRange(section.page_start, section.page_end);
      const kind = clip(section.kind, 30);
      return `${i + 1}. ${clip(section.title, 70)}${pages ? ` ${pages}` : ""}${kind ? ` (${kind})` : ""}`;
    }),
    tail: [
      ...(ranges ? [`deep-read already: ${clip(JSON.stringify(ranges), 300)}`] : []),
      ...labelled("note", answer.note, 300),
    ],
  });
}

export function digestIndexArea(data: unknown): string {
  const answer = isRecord(data) ? data : {};
  const head = `index area ${clip(answer.machine, 80)} / ${clip(answer.area, 80)}: ${clip(answer.title, 120)}`;
  const note = labelled("note", answer.note, 300);
  const room = 2000 - head.length - note.reduce((sum, line) => sum + line.length + 1, 0) - 1;
  // The area's markdown keeps its lines: they are its structure.
  const markdown = cutKeepingLines(textOf(answer.content_md).trim(), Math.max(0, room));
  return composeDigest({ head: [head, markdown], tail: note });
}
