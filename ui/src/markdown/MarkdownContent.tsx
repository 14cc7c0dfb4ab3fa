// The one renderer of rich text in the window: assistant answers, notes, node
// contents and document notes. It parses again only when the text or the
// citation flag changes.
import "katex/dist/katex.min.css";
import "./markdown.css";

import { memo, useCallback, useMemo, useRef } from "react";

import { followLink } from "./links/followLink";
import { createMarkdown } from "./parser/createMarkdown";
import { renderTokens } from "./render/renderTokens";

const shared = { html: false, linkify: true, maths: true, indexLinks: true, renderedLinks: true } as const;
const withCitations = createMarkdown({ ...shared, citations: true });
const withoutCitations = createMarkdown({ ...shared, citations: false });

export interface MarkdownContentProps {
  content: string;
  className?: string;
  /** "[Source: title]" in the text becomes a citation chip. */
  linkifyCitations?: boolean;
}

export const MarkdownContent = memo(function MarkdownContent({ content, className, linkifyCitations = false }: MarkdownContentProps) {
  const root = useRef<HTMLDivElement>(null);
  const onLink = useCallback((target: string) => followLink(target, root.current), []);
  const rendered = useMemo(() => {
    const md = linkifyCitations ? withCitations : withoutCitations;
    return renderTokens(md.parse(content, {}), { onLink });
  }, [content, linkifyCitations, onLink]);
  return (
    <div ref={root} className={className ? `markdown-content ${className}` : "markdown-content"}>
      {rendered}
    </div>
  );
});
