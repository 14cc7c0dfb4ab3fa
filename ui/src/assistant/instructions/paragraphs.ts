// How the fixed sections of the system prompt are joined: paragraphs by one
// blank line, the lines of a paragraph by one line end.

export function joinParagraphs(paragraphs: readonly string[]): string {
  return paragraphs.join("\n\n");
}

export function joinLines(lines: readonly string[]): string {
  return lines.join("\n");
}
