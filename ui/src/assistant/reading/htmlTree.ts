// HTML parsed the way a browser parses it (parse5), with each element's place
// in the source kept, so that line numbers the assistant is shown are the
// file's own. Nothing in the page runs or loads. The parser is a chunk of its
// own, fetched the first time a page is read, not with the window's start.
import type { DefaultTreeAdapterTypes } from "parse5";

export type HtmlNode = DefaultTreeAdapterTypes.Node;
export type HtmlElement = DefaultTreeAdapterTypes.Element;

let parser: Promise<typeof import("parse5")> | null = null;

export async function parseHtml(html: string): Promise<DefaultTreeAdapterTypes.Document> {
  const fetching = (parser ??= import("parse5"));
  // A fetch that failed is tried again by the next reading.
  fetching.catch(() => {
    if (parser === fetching) parser = null;
  });
  const { parse } = await fetching;
  return parse(html, { sourceCodeLocationInfo: true });
}

export const isElement = (node: HtmlNode): node is HtmlElement => "tagName" in node;

export const isText = (node: HtmlNode): node is DefaultTreeAdapterTypes.TextNode => node.nodeName === "#text";

export const childrenOf = (node: HtmlNode): readonly HtmlNode[] => ("childNodes" in node ? node.childNodes : []);

export function attribute(element: HtmlElement, name: string): string | null {
  return element.attrs.find((a) => a.name === name)?.value ?? null;
}

export const hasClass = (element: HtmlElement, name: string): boolean =>
  (attribute(element, "class") ?? "").split(/\s+/).includes(name);

/** The heading level of an h1 to h6 element, else null. */
export function headingLevel(element: HtmlElement): number | null {
  const m = /^h([1-6])$/.exec(element.tagName);
  return m ? Number(m[1]) : null;
}

/** The first element, in document order, that passes `test`. */
export function findElement(node: HtmlNode, test: (element: HtmlElement) => boolean): HtmlElement | null {
  for (const child of childrenOf(node)) {
    if (isElement(child) && test(child)) return child;
    const found = findElement(child, test);
    if (found) return found;
  }
  return null;
}

/** Every element that passes `test`, in document order (not looking inside one that passed). */
export function findElements(node: HtmlNode, test: (element: HtmlElement) => boolean, out: HtmlElement[] = []): HtmlElement[] {
  for (const child of childrenOf(node)) {
    if (isElement(child) && test(child)) out.push(child);
    else findElements(child, test, out);
  }
  return out;
}

/**
 * The text of a heading as a reader sees it, white space collapsed: tags
 * removed, and a section number span ("n") followed by a blank so it does not
 * run into the title.
 */
export function headingText(element: HtmlElement): string {
  const parts: string[] = [];
  const walk = (node: HtmlNode) => {
    if (isText(node)) parts.push(node.value);
    else if (isElement(node)) {
      if (node.tagName === "script" || node.tagName === "style") return;
      childrenOf(node).forEach(walk);
      if (node.tagName === "span" && hasClass(node, "n")) parts.push(" ");
    }
  };
  childrenOf(element).forEach(walk);
  return parts.join("").replace(/\s+/g, " ").trim();
}
