// The one Markdown parser of the front end. Every caller (the views, the note
// editor and its loss check, the note repair) makes its parser here, so a
// note reads by the same rules wherever it is shown.
import MarkdownIt from "markdown-it";
import taskLists from "markdown-it-task-lists";

import { mathPlugin } from "./mathRule";
import { citationPlugin, indexLinkPlugin } from "./textLinks";

export interface MarkdownOptions {
  /** Raw HTML is parsed as HTML (the editor's callers); otherwise it stays text. */
  html: boolean;
  /** Web addresses and mail addresses in the text become links. */
  linkify: boolean;
  maths: boolean;
  /** "[Source: title]" becomes a "cite:" link. */
  citations: boolean;
  /** "[[index:slug]]" becomes an "indexarea:" link. */
  indexLinks: boolean;
  /**
   * Every link target passes the parser as written; the renderer applies the
   * link-target rule instead, which keeps "cite:" and "indexarea:" and keeps
   * the text of a link whose target it drops.
   */
  renderedLinks?: boolean;
}

// A bare name such as "notes.md" would otherwise become "http://notes.md":
// only addresses with a scheme, "www." names and mail addresses are linked.
// The test answers as the match does: the parser takes a text the test
// passes to hold a match, and a bare name alone would pass it with none.
function linkSchemesAndWwwOnly(md: MarkdownIt): void {
  const match = md.linkify.match.bind(md.linkify);
  md.linkify.match = (text: string) => {
    const found = match(text)?.filter((m) => m.schema !== "" || /^www\./i.test(m.raw));
    return found && found.length ? found : null;
  };
  md.linkify.test = (text: string) => md.linkify.match(text) !== null;
}

export function createMarkdown(options: MarkdownOptions): MarkdownIt {
  const md = new MarkdownIt({ html: options.html, linkify: options.linkify, typographer: false });
  md.use(taskLists);
  if (options.linkify) linkSchemesAndWwwOnly(md);
  if (options.maths) md.use(mathPlugin);
  if (options.citations) md.use(citationPlugin);
  if (options.indexLinks) md.use(indexLinkPlugin);
  if (options.renderedLinks) md.validateLink = () => true;
  return md;
}
