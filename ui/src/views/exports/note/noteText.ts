// The rendered note as plain text: its text content, laid out as text reads.
// The static markup has no blanks between its elements, so a block's text
// would run into the next; here blocks are separated by a blank line, list
// items and table rows start lines (cells apart by a tab), and a formula is
// written as its TeX between dollar signs, since its drawn glyphs read as
// run-together characters. Read before the MathML copies are removed, which
// carry the TeX.
const BLOCKS = new Set(["P", "H1", "H2", "H3", "H4", "H5", "H6", "BLOCKQUOTE", "PRE", "UL", "OL", "TABLE", "HR", "DIV"]);

function texOf(formula: Element): string | null {
  return formula.querySelector('annotation[encoding="application/x-tex"]')?.textContent ?? null;
}

class TextWriter {
  private out = "";
  // Right after a list item's marker, whose first block stays on its line.
  private afterMarker = false;
  text(piece: string) {
    if (piece) this.afterMarker = false;
    this.out += piece;
  }
  marker(marker: string) {
    this.text(marker);
    this.afterMarker = true;
  }
  /** Ends the line unless at a line's start. */
  line() {
    if (this.afterMarker) return;
    if (this.out !== "" && !this.out.endsWith("\n")) this.out += "\n";
  }
  /** A blank line before what follows, unless at the start. */
  paragraph() {
    if (this.afterMarker) return;
    this.line();
    if (this.out !== "" && !this.out.endsWith("\n\n")) this.out += "\n";
  }
  result(): string {
    const text = this.out
      .split("\n")
      .map((line) => line.replace(/[ \t]+$/, ""))
      .join("\n")
      .replace(/\n{3,}/g, "\n\n")
      .trim();
    return text ? `${text}\n` : "";
  }
}

function walk(node: Node, w: TextWriter): void {
  if (node.nodeType === Node.TEXT_NODE) {
    w.text(node.textContent ?? "");
    return;
  }
  if (node.nodeType !== Node.ELEMENT_NODE && node.nodeType !== Node.DOCUMENT_FRAGMENT_NODE) return;
  const element = node as Element;
  const tag = element.tagName ?? "";
  if (tag === "BUTTON" || tag === "svg") return;
  if (tag === "BR") return w.line();
  if (element.classList?.contains("katex-display")) {
    const tex = texOf(element);
    w.paragraph();
    w.text(tex === null ? (element.textContent ?? "") : `$$${tex}$$`);
    return w.paragraph();
  }
  if (element.classList?.contains("katex")) {
    const tex = texOf(element);
    return w.text(tex === null ? (element.textContent ?? "") : `$${tex}$`);
  }
  if (tag === "INPUT" && (element as HTMLInputElement).type === "checkbox") {
    return w.text((element as HTMLInputElement).checked ? "[x]" : "[ ]");
  }
  if (tag === "LI") {
    w.line();
    const list = element.parentElement;
    if (list?.tagName === "OL") {
      const start = Number((list as HTMLOListElement).getAttribute("start") ?? 1);
      const index = [...list.children].indexOf(element);
      w.marker(`${(Number.isFinite(start) ? start : 1) + index}. `);
    } else w.marker("- ");
  }
  if (tag === "TR") w.line();
  if ((tag === "TD" || tag === "TH") && element.previousElementSibling) w.text("\t");
  const block = BLOCKS.has(tag);
  if (block) w.paragraph();
  for (const child of element.childNodes) walk(child, w);
  if (block) w.paragraph();
  else if (tag === "LI" || tag === "TR") w.line();
}

/** The note's text, as a plain text file holds it. */
export function noteText(rendered: DocumentFragment): string {
  const w = new TextWriter();
  walk(rendered, w);
  return w.result();
}
