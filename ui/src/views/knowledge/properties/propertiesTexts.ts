// What the node and file panels at the right of the window say.
export const PROPERTIES_TEXTS = {
  none: "No selection",
  confidence: "Confidence",
  sourceSection: "Source Section",
  page: (start: number, end: number | null) => `Page ${start}${end !== null && end !== start ? `-${end}` : ""}`,
  sourceDocument: "Source Document",
  viewDocument: "View document",
  related: (n: number) => `Related (${n})`,
  type: "Type",
  description: "Description",
  knowledge: (n: number) => `Knowledge (${n})`,
  file: "File",
  path: "Path",
  size: "Size",
  modified: "Modified",
  unknown: "--",
  outline: "Outline",
  noOutline: "No headings.",
} as const;

/** "{n} B", "{n.n} KB", "{n.n} MB". */
export function fileSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${(bytes / 1024).toFixed(1)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

export interface OutlineHeading {
  level: number;
  text: string;
}

/** The Markdown headings of a text, outside fenced code. */
export function markdownOutline(text: string): OutlineHeading[] {
  const headings: OutlineHeading[] = [];
  let fence: string | null = null;
  for (const line of text.split(/\r?\n/)) {
    const marker = /^\s{0,3}(`{3,}|~{3,})/.exec(line)?.[1];
    if (marker) {
      if (fence === null) fence = marker[0];
      else if (marker[0] === fence) fence = null;
      continue;
    }
    if (fence !== null) continue;
    const m = /^\s{0,3}(#{1,6})\s+(.*?)\s*#*\s*$/.exec(line);
    if (m && m[2] !== "") headings.push({ level: m[1].length, text: m[2] });
  }
  return headings;
}
