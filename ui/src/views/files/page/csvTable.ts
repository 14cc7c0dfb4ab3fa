// A CSV file as the page view shows it: a quick look, not a parser of quoted
// fields. Lines split at every ",", each cell trimmed and stripped of one
// leading and one trailing double quotation mark; empty lines skipped.
export const CSV_ROWS_SHOWN = 200;

export interface CsvPreview {
  header: string[];
  rows: string[][];
  /** How many data lines the file has (all of them, not only those shown). */
  dataRows: number;
}

const cell = (text: string) => text.trim().replace(/^"/, "").replace(/"$/, "");

export function csvPreview(text: string): CsvPreview {
  const lines = text.split(/\r?\n/).filter((line) => line.trim() !== "");
  const [first, ...data] = lines;
  return {
    header: first === undefined ? [] : first.split(",").map(cell),
    rows: data.slice(0, CSV_ROWS_SHOWN).map((line) => line.split(",").map(cell)),
    dataRows: data.length,
  };
}
