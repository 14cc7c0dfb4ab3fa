// Citations and System Index links written as plain text become link tokens.
// The rules walk text tokens only, so code spans and fenced blocks (other
// tokens) keep what they say, and so does text already inside a link.
import type { MarkdownIt, StateCore, Token } from "markdown-it";

export const CITE_SCHEME = "cite:";
export const INDEX_SCHEME = "indexarea:";

const CITATION = /\[Source:[ \t]*([^\]]*)\]/g;
const INDEX_LINK = /\[\[index:([a-z0-9-]+)\]\]/g;

interface Found {
  start: number;
  end: number;
  href: string;
  text: string;
}

type Finder = (text: string) => Found[];

const findCitations: Finder = (text) =>
  [...text.matchAll(CITATION)].flatMap((m) => {
    const title = m[1].trim();
    if (!title) return [];
    return [{ start: m.index, end: m.index + m[0].length, href: CITE_SCHEME + encodeURIComponent(title), text: `[Source: ${title}]` }];
  });

const findIndexLinks: Finder = (text) =>
  [...text.matchAll(INDEX_LINK)].map((m) => ({
    start: m.index,
    end: m.index + m[0].length,
    href: INDEX_SCHEME + m[1],
    text: m[1],
  }));

function split(token: Token, found: Found[], state: StateCore): Token[] {
  const out: Token[] = [];
  const text = (content: string) => {
    if (!content) return;
    const t = new state.Token("text", "", 0);
    t.content = content;
    t.level = token.level;
    out.push(t);
  };
  let at = 0;
  for (const f of found) {
    text(token.content.slice(at, f.start));
    const open = new state.Token("link_open", "a", 1);
    open.attrs = [["href", f.href]];
    open.level = token.level;
    out.push(open);
    const inner = new state.Token("text", "", 0);
    inner.content = f.text;
    inner.level = token.level + 1;
    out.push(inner);
    const close = new state.Token("link_close", "a", -1);
    close.level = token.level;
    out.push(close);
    at = f.end;
  }
  text(token.content.slice(at));
  return out;
}

function textRule(find: Finder) {
  return (state: StateCore) => {
    for (const block of state.tokens) {
      if (block.type !== "inline" || !block.children) continue;
      let inLink = 0;
      block.children = block.children.flatMap((child) => {
        if (child.type === "link_open") inLink++;
        if (child.type === "link_close") inLink--;
        if (child.type !== "text" || inLink > 0) return [child];
        const found = find(child.content);
        return found.length ? split(child, found, state) : [child];
      });
    }
  };
}

export function citationPlugin(md: MarkdownIt): void {
  md.core.ruler.push("citations", textRule(findCitations));
}

export function indexLinkPlugin(md: MarkdownIt): void {
  md.core.ruler.push("index_links", textRule(findIndexLinks));
}
