// The loss check's reading of a Markdown text: the shared parser with HTML
// allowed, no automatic links and no typographic replacements, whose
// formulas render as their source, and the rendered HTML made comparable
// outside code (line-break tags alike with the blanks around them, no blanks between tags, one blank for
// a run of blanks).
import type { Token } from "markdown-it";

import { createMarkdown, MATH_BLOCK, MATH_DISPLAY, MATH_INLINE } from "../../../../markdown";

const md = createMarkdown({ html: true, linkify: false, maths: true, citations: false, indexLinks: false });
const escapeHtml = md.utils.escapeHtml;
md.renderer.rules[MATH_INLINE] = (tokens, i) => `<math-inline>${escapeHtml(tokens[i].content)}</math-inline>`;
md.renderer.rules[MATH_DISPLAY] = (tokens, i) => `<math-display>${escapeHtml(tokens[i].content)}</math-display>`;
md.renderer.rules[MATH_BLOCK] = (tokens, i) => `<math-block>${escapeHtml(tokens[i].content)}</math-block>\n`;

export interface LinkReference {
  href: string;
}

export interface ReadMarkdown {
  tokens: Token[];
  references: Record<string, LinkReference>;
  html: string;
}

export function readMarkdown(text: string): ReadMarkdown {
  const env: { references?: Record<string, LinkReference> } = {};
  const tokens = md.parse(text, env);
  return { tokens, references: env.references ?? {}, html: normalizeHtml(md.renderer.render(tokens, md.options, env)) };
}

const CODE_ELEMENT = /(<pre[\s>][\s\S]*?<\/pre>|<code[\s>][\s\S]*?<\/code>)/;

export function normalizeHtml(html: string): string {
  return html
    .split(CODE_ELEMENT)
    .map((piece, i) =>
      i % 2 === 1
        ? piece
        : piece
            .replace(/\s*<br\s*\/?>\s*/gi, "<br>")
            .replace(/>\s+</g, "><")
            .replace(/\s+/g, " "),
    )
    .join("")
    .trim();
}
