// Tokens to React elements. Nothing of the text is ever inserted as HTML: raw
// HTML shows as written, and every link and image target passes the
// link-target rule.
import { Fragment, type ReactNode } from "react";
import type { Token } from "markdown-it";

import { CitationChip } from "../chips/CitationChip";
import { IndexChip } from "../chips/IndexChip";
import { MermaidDiagram } from "../diagrams/MermaidDiagram";
import { ANCHOR_ATTRIBUTE, anchorOf } from "../links/followLink";
import { linkTarget } from "../links/linkTarget";
import { MathFormula } from "../maths/MathFormula";
import { MATH_BLOCK, MATH_DISPLAY, MATH_INLINE } from "../parser/mathRule";
import { CITE_SCHEME, INDEX_SCHEME } from "../parser/textLinks";
import { TableBlock } from "../tables/TableBlock";
import { plainText, tokenTree, type TokenNode } from "./tokenTree";

export interface RenderContext {
  /** Called for a click on a plain link with the kept target. */
  onLink: (target: string) => void;
}

const SLUG = /^[a-z0-9-]+$/;
// The checkbox the task-list extension writes at the start of a task item.
const TASK_BOX = /^<input class="task-list-item-checkbox"( checked="")?/;

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

const attr = (token: Token, name: string) => token.attrGet(name) ?? undefined;

function alignment(token: Token): "left" | "right" | "center" | undefined {
  const match = /text-align:\s*(left|right|center)/.exec(token.attrGet("style") ?? "");
  return (match?.[1] as "left" | "right" | "center" | undefined) ?? undefined;
}

function renderLink(node: TokenNode, key: number, ctx: RenderContext): ReactNode {
  const href = node.token.attrGet("href") ?? "";
  const inner = renderNodes(node.children, ctx);
  const target = linkTarget(href);
  if (target === null) return <Fragment key={key}>{inner}</Fragment>;
  if (target.toLowerCase().startsWith(CITE_SCHEME)) return <CitationChip key={key} title={decoded(target.slice(CITE_SCHEME.length))} />;
  if (target.toLowerCase().startsWith(INDEX_SCHEME)) {
    const slug = target.slice(INDEX_SCHEME.length);
    return SLUG.test(slug) ? <IndexChip key={key} slug={slug} /> : <Fragment key={key}>{inner}</Fragment>;
  }
  const follow = (e: React.MouseEvent) => {
    e.preventDefault();
    if (e.type === "click") ctx.onLink(target);
  };
  return (
    <a key={key} href={target} title={attr(node.token, "title")} onClick={follow} onAuxClick={follow}>
      {inner}
    </a>
  );
}

function renderImage(token: Token, key: number): ReactNode {
  const alt = plainText(tokenTree(token.children ?? []));
  const src = linkTarget(token.attrGet("src") ?? "");
  if (src === null) return <Fragment key={key}>{alt}</Fragment>;
  return <img key={key} src={src} alt={alt} title={attr(token, "title")} />;
}

function renderLeaf(token: Token, key: number, ctx: RenderContext, first: boolean): ReactNode {
  switch (token.type) {
    case "text":
      return token.content;
    case "softbreak":
      return "\n";
    case "hardbreak":
      return <br key={key} />;
    case "code_inline":
      return <code key={key}>{token.content}</code>;
    case "image":
      return renderImage(token, key);
    case MATH_INLINE:
      return <MathFormula key={key} tex={token.content} display={false} />;
    case MATH_DISPLAY:
    case MATH_BLOCK:
      return <MathFormula key={key} tex={token.content} display />;
    case "html_inline": {
      const box = first ? TASK_BOX.exec(token.content) : null;
      if (box) return <input key={key} type="checkbox" className="md-task-box" checked={Boolean(box[1])} disabled readOnly />;
      return token.content;
    }
    case "html_block":
      return <p key={key}>{token.content}</p>;
    case "code_block":
      return (
        <pre key={key}>
          <code>{token.content}</code>
        </pre>
      );
    case "fence": {
      const language = token.info.trim().split(/\s+/)[0] ?? "";
      if (language.toLowerCase() === "mermaid") return <MermaidDiagram key={key} source={token.content.replace(/\n$/, "")} />;
      return (
        <pre key={key}>
          <code data-language={language || undefined}>{token.content}</code>
        </pre>
      );
    }
    case "hr":
      return <hr key={key} />;
    case "inline":
      return <Fragment key={key}>{renderNodes(tokenTree(token.children ?? []), ctx, true)}</Fragment>;
    default:
      return token.content ? token.content : null;
  }
}

function renderNode(node: TokenNode, key: number, ctx: RenderContext, first: boolean): ReactNode {
  const { token } = node;
  if (token.nesting !== 1) return renderLeaf(token, key, ctx, first);
  const inner = () => renderNodes(node.children, ctx);
  switch (token.type) {
    case "paragraph_open":
      // Tight lists hide their paragraphs.
      return token.hidden ? <Fragment key={key}>{inner()}</Fragment> : <p key={key}>{inner()}</p>;
    case "heading_open": {
      const Heading = token.tag as "h1" | "h2" | "h3" | "h4" | "h5" | "h6";
      return (
        <Heading key={key} {...{ [ANCHOR_ATTRIBUTE]: anchorOf(plainText(node.children)) }}>
          {inner()}
        </Heading>
      );
    }
    case "blockquote_open":
      return <blockquote key={key}>{inner()}</blockquote>;
    case "bullet_list_open":
      return <ul key={key} className={token.attrGet("class") === "contains-task-list" ? "md-tasks" : undefined}>{inner()}</ul>;
    case "ordered_list_open": {
      const start = Number(token.attrGet("start") ?? 1);
      return (
        <ol key={key} start={Number.isFinite(start) ? start : undefined}>
          {inner()}
        </ol>
      );
    }
    case "list_item_open":
      return <li key={key}>{inner()}</li>;
    case "table_open":
      return <TableBlock key={key}>{inner()}</TableBlock>;
    case "thead_open":
      return <thead key={key}>{inner()}</thead>;
    case "tbody_open":
      return <tbody key={key}>{inner()}</tbody>;
    case "tr_open":
      return <tr key={key}>{inner()}</tr>;
    case "th_open":
      return <th key={key} style={{ textAlign: alignment(token) }}>{inner()}</th>;
    case "td_open":
      return <td key={key} style={{ textAlign: alignment(token) }}>{inner()}</td>;
    case "em_open":
      return <em key={key}>{inner()}</em>;
    case "strong_open":
      return <strong key={key}>{inner()}</strong>;
    case "s_open":
      return <s key={key}>{inner()}</s>;
    case "link_open":
      return renderLink(node, key, ctx);
    default:
      return <Fragment key={key}>{inner()}</Fragment>;
  }
}

export function renderNodes(nodes: readonly TokenNode[], ctx: RenderContext, inline = false): ReactNode[] {
  return nodes.map((node, i) => renderNode(node, i, ctx, inline && i === 0));
}

export function renderTokens(tokens: readonly Token[], ctx: RenderContext): ReactNode[] {
  return renderNodes(tokenTree(tokens), ctx);
}
