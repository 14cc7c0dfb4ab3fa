// A rendered table's cells as text to paste: tab-separated for spreadsheets,
// or as a Markdown table.
export type TableRows = string[][];

const cellText = (cell: Element) => (cell.textContent ?? "").replace(/\s+/g, " ").trim();

/** The header rows first, then the body's, each as its cells' texts. */
export function readTable(table: HTMLTableElement): { head: TableRows; body: TableRows } {
  const rows = (section: HTMLTableSectionElement | null) =>
    [...(section?.rows ?? [])].map((row) => [...row.cells].map(cellText));
  return { head: rows(table.tHead), body: [...table.tBodies].flatMap((b) => rows(b)) };
}

export const asTsv = ({ head, body }: { head: TableRows; body: TableRows }) =>
  [...head, ...body].map((row) => row.join("\t")).join("\n");

export function asMarkdown({ head, body }: { head: TableRows; body: TableRows }): string {
  const line = (cells: string[]) => `| ${cells.join(" | ")} |`;
  const [header, ...rest] = [...head, ...body];
  if (!header) return "";
  return [line(header), line(header.map(() => "---")), ...rest.map(line)].join("\n");
}
