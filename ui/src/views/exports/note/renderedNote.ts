// A note rendered as the window renders it, but to static HTML: the same
// `MarkdownContent`, drawn once by React's static renderer into an inert
// template, so that nothing in it loads or runs. What only the window needs
// goes: KaTeX's MathML copies (the export shows the HTML rendering of each
// formula, which its style sheet lays out) and the tables' copy buttons.
import { createElement } from "react";

import { MarkdownContent } from "../../../markdown";
import { loadMathRenderer } from "../../../markdown/maths/mathRenderer";

/** The rendered note, detached from the window. */
export async function renderNote(markdown: string): Promise<DocumentFragment> {
  // The static renderer is needed only when a note is exported.
  const { renderToStaticMarkup } = await import("react-dom/server");
  // The static renderer draws once: the formulas' renderer must be in before.
  await loadMathRenderer();
  const template = document.createElement("template");
  template.innerHTML = renderToStaticMarkup(createElement(MarkdownContent, { content: markdown }));
  return template.content;
}

/** Removes what the exported file has no use for. */
export function dropWindowOnlyParts(rendered: DocumentFragment): void {
  for (const element of rendered.querySelectorAll(".katex-mathml, .md-table-copy")) element.remove();
}

/** The rendered note's markup. */
export function markupOf(rendered: DocumentFragment): string {
  // A holder of the template's own inert document: in the window's document
  // its images would start loading.
  const holder = rendered.ownerDocument.createElement("div");
  holder.append(rendered.cloneNode(true));
  return holder.innerHTML;
}
