// Digests of the knowledge reads: search_kb, get_kb_node_detail and
// read_document_region share one line per node.
import { clip, composeDigest, counted, firstText, isRecord, labelled, pageRange, recordsOf, textOf } from "./digestText";

/** "title [type; area; document; id=12345678] {statement; validity}: excerpt". */
export function nodeLine(node: Record<string, unknown>): string {
  const facts = [
    clip(node.node_type ?? node.type, 40),
    clip(node.machine_area, 80),
    clip(firstText(node, "document", "document_name", "source_section", "section"), 80),
    textOf(node.id) ? `id=${textOf(node.id).slice(0, 8)}` : "",
  ].filter(Boolean);
  const notes = [clip(node.expert_statement, 80), clip(node.valid_for, 110)].filter(Boolean);
  const excerpt = firstText(node, "excerpt", "content");
  return (
    clip(node.title, 90) +
    (facts.length ? ` [${facts.join("; ")}]` : "") +
    (notes.length ? ` {${notes.join("; ")}}` : "") +
    (excerpt ? `: ${clip(excerpt, 600)}` : "")
  );
}

const numbered = (lines: string[]) => lines.map((line, i) => `${i + 1}. ${line}`);

export function digestSearchKb(data: unknown): string {
  const results = Array.isArray(data) ? recordsOf(data) : isRecord(data) ? recordsOf(data.results) : [];
  const count = isRecord(data) && typeof data.count === "number" ? data.count : results.length;
  return composeDigest({
    head: [`${count} matching nodes`, ...(isRecord(data) ? labelled("note", data.note, 400) : [])],
    items: numbered(results.map(nodeLine)),
  });
}

export function digestNodeDetail(data: unknown): string {
  const nodes = Array.isArray(data) ? recordsOf(data) : isRecord(data) ? recordsOf(data.nodes) : [];
  const lines = nodes.map((node) => {
    const relation = clip(node.governing_relation, 200);
    return relation ? [nodeLine(node), `relation: ${relation}`] : nodeLine(node);
  });
  return composeDigest({
    head: [`${counted(nodes.length, "node")} read in full`],
    items: lines,
    tail: isRecord(data) ? labelled("note", data.note, 400) : [],
  });
}

export function digestDocumentRegion(data: unknown): string {
  const answer = isRecord(data) ? data : {};
  const pages = Array.isArray(answer.pages) ? answer.pages : [];
  const nodes = recordsOf(answer.nodes);
  const head =
    [clip(answer.document, 120), pageRange(pages[0], pages[1]), `${nodes.length} nodes`]
      .filter(Boolean)
      .join(" ") + (answer.cached === true ? " (cached)" : "");
  return composeDigest({
    head: [head],
    // A region's nodes name no document of their own: their pages stand in its place.
    items: nodes.map((node) => nodeLine({ ...node, document: pageRange(node.source_page_start, node.source_page_end) })),
    tail: labelled("note", answer.note, 400),
  });
}
