// An HTML page as the text a reader sees: the title, headings with "#" marks,
// list items, table rows, image alt texts and preformatted lines, with
// styles, scripts and the head left out and white space collapsed. Its lines
// are not the file's lines.
import { attribute, childrenOf, findElement, headingLevel, headingText, isElement, isText, parseHtml, type HtmlNode } from "./htmlTree";

const LEFT_OUT = new Set(["script", "style", "noscript", "template", "svg", "head", "meta", "link"]);
const BLOCKS = new Set([
  "p", "div", "section", "article", "header", "footer", "main", "aside", "nav", "figure", "figcaption", "blockquote",
  "pre", "ul", "ol", "dl", "dt", "dd", "table", "thead", "tbody", "tfoot", "details", "summary", "form", "fieldset",
]);

const collapsed = (text: string) => text.replace(/\s+/g, " ");

/** The lines being written: a line ends at a block's edges and at line breaks; empty lines are not kept. */
class Lines {
  readonly lines: string[] = [];
  private current = "";

  add(text: string): void {
    this.current += text;
  }

  end(): void {
    const line = collapsed(this.current).trim();
    if (line !== "") this.lines.push(line);
    this.current = "";
  }

  /** Preformatted text, its lines kept as they are (trailing blanks dropped). */
  verbatim(text: string): void {
    this.end();
    const lines = text.replace(/\r\n?/g, "\n").split("\n");
    while (lines.length > 0 && lines[lines.length - 1].trim() === "") lines.pop();
    for (const line of lines) this.lines.push(line.trimEnd());
  }
}

/** The text of a node as written, tags removed (for preformatted text and table cells). */
function plainText(node: HtmlNode): string {
  if (isText(node)) return node.value;
  if (!isElement(node)) return "";
  if (LEFT_OUT.has(node.tagName)) return "";
  if (node.tagName === "br") return "\n";
  if (node.tagName === "img") return `[image: ${attribute(node, "alt") ?? ""}]`;
  return childrenOf(node).map(plainText).join("");
}

function walk(node: HtmlNode, out: Lines): void {
  if (isText(node)) {
    out.add(node.value);
    return;
  }
  if (!isElement(node)) return;
  const tag = node.tagName;
  if (LEFT_OUT.has(tag)) return;
  const level = headingLevel(node);
  if (level !== null) {
    out.end();
    out.add(`${"#".repeat(level)} ${headingText(node)}`);
    out.end();
    return;
  }
  switch (tag) {
    case "br":
      out.end();
      return;
    case "img":
      out.add(`[image: ${attribute(node, "alt") ?? ""}]`);
      return;
    case "pre":
      out.verbatim(plainText(node));
      return;
    case "li":
      out.end();
      out.add("- ");
      childrenOf(node).forEach((c) => walk(c, out));
      out.end();
      return;
    case "tr": {
      out.end();
      const cells = childrenOf(node).filter((c) => isElement(c) && (c.tagName === "td" || c.tagName === "th"));
      out.add(`| ${cells.map((c) => collapsed(plainText(c)).trim()).join(" | ")} |`);
      out.end();
      return;
    }
  }
  const block = BLOCKS.has(tag);
  if (block) out.end();
  childrenOf(node).forEach((c) => walk(c, out));
  if (block) out.end();
}

export interface ReadableHtml {
  title: string;
  text: string;
}

export async function htmlReadableText(html: string): Promise<ReadableHtml> {
  const document = await parseHtml(html);
  const titleElement = findElement(document, (e) => e.tagName === "title");
  const title = titleElement ? collapsed(plainText(titleElement)).trim() : "";
  const out = new Lines();
  if (title) out.lines.push(`Title: ${title}`);
  const body = findElement(document, (e) => e.tagName === "body");
  if (body) walk(body, out);
  out.end();
  return { title, text: out.lines.join("\n") };
}
