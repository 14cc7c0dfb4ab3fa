// An HTML page as the text a reader sees: the title, headings with "#" marks,
// list items, table rows, image alt texts and preformatted lines, with styles,
// scripts and the head left out. Parsed by the web view's own parser, which
// runs nothing it reads.

const LEFT_OUT = new Set(["script", "style", "noscript", "template", "svg", "head", "meta", "link"]);
const BLOCKS = new Set([
  "p", "div", "section", "article", "header", "footer", "main", "aside", "nav", "figure", "figcaption", "blockquote",
  "pre", "ul", "ol", "dl", "dt", "dd", "table", "thead", "tbody", "tfoot", "details", "summary", "form", "fieldset",
]);

const collapsed = (text: string) => text.replace(/\s+/g, " ");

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

  /** Lines kept as they are (preformatted text). */
  verbatim(text: string): void {
    this.end();
    for (const line of text.replace(/\r\n?/g, "\n").split("\n")) this.lines.push(line.trimEnd());
  }
}

function walk(node: Node, out: Lines): void {
  if (node.nodeType === Node.TEXT_NODE) {
    out.add(node.textContent ?? "");
    return;
  }
  if (node.nodeType !== Node.ELEMENT_NODE) return;
  const el = node as Element;
  const tag = el.tagName.toLowerCase();
  if (LEFT_OUT.has(tag)) return;
  const heading = /^h([1-6])$/.exec(tag);
  if (heading) {
    out.end();
    out.add(`${"#".repeat(Number(heading[1]))} `);
    el.childNodes.forEach((c) => walk(c, out));
    out.end();
    return;
  }
  switch (tag) {
    case "br":
      out.end();
      return;
    case "img":
      out.add(`[image: ${el.getAttribute("alt") ?? ""}]`);
      return;
    case "pre":
      out.verbatim(el.textContent ?? "");
      return;
    case "li":
      out.end();
      out.add("- ");
      el.childNodes.forEach((c) => walk(c, out));
      out.end();
      return;
    case "tr": {
      out.end();
      const cells = [...el.children].filter((c) => /^t[dh]$/i.test(c.tagName)).map((c) => collapsed(c.textContent ?? "").trim());
      out.add(`| ${cells.join(" | ")} |`);
      out.end();
      return;
    }
  }
  const block = BLOCKS.has(tag);
  if (block) out.end();
  el.childNodes.forEach((c) => walk(c, out));
  if (block) out.end();
}

export interface ReadableHtml {
  title: string;
  text: string;
}

export function htmlReadableText(html: string): ReadableHtml {
  const doc = new DOMParser().parseFromString(html, "text/html");
  const title = collapsed(doc.title ?? "").trim();
  const out = new Lines();
  if (title) out.lines.push(`Title: ${title}`);
  if (doc.body) walk(doc.body, out);
  out.end();
  return { title, text: out.lines.join("\n") };
}
