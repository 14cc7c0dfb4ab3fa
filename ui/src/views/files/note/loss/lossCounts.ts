// What the loss check counts in a text's tokens: the parts a round trip
// through the rich editor may drop, the formulas as written, the inline code
// spans, and the addresses links use.
import type { Token } from "markdown-it";

import { isMathToken, MATH_BLOCK, MATH_DISPLAY } from "../../../../markdown";

export type CountedPart =
  | "tables"
  | "tableRows"
  | "links"
  | "images"
  | "taskItems"
  | "codeBlocks"
  | "alignedCells"
  | "headings"
  | "quotes"
  | "htmlParts"
  | "lineBreaks"
  | "formulas";

export type PartCounts = Record<CountedPart, number>;

export interface TextParts {
  counts: PartCounts;
  /** Each formula with its delimiters, as written. */
  formulas: string[];
  inlineCode: string[];
  /** The addresses of the text's links and pictures. */
  addresses: Set<string>;
}

const emptyCounts = (): PartCounts => ({
  tables: 0,
  tableRows: 0,
  links: 0,
  images: 0,
  taskItems: 0,
  codeBlocks: 0,
  alignedCells: 0,
  headings: 0,
  quotes: 0,
  htmlParts: 0,
  lineBreaks: 0,
  formulas: 0,
});

const TASK_BOX = /^<input [^>]*class="task-list-item-checkbox"/;

function formulaAsWritten(token: Token): string {
  if (token.type === MATH_BLOCK) {
    const fence = token.markup.startsWith("$") ? "$$" : token.markup;
    return fence === "$$" ? `$$\n${token.content}\n$$` : `${fence}math\n${token.content}\n${fence}`;
  }
  return token.type === MATH_DISPLAY ? `$$${token.content}$$` : `$${token.content}$`;
}

function visit(token: Token, parts: TextParts): void {
  const c = parts.counts;
  switch (token.type) {
    case "table_open":
      c.tables++;
      break;
    case "tr_open":
      c.tableRows++;
      break;
    case "link_open":
      c.links++;
      parts.addresses.add(token.attrGet("href") ?? "");
      break;
    case "image":
      c.images++;
      parts.addresses.add(token.attrGet("src") ?? "");
      break;
    case "list_item_open":
      if ((token.attrGet("class") ?? "").includes("task-list-item")) c.taskItems++;
      break;
    case "fence":
    case "code_block":
      c.codeBlocks++;
      break;
    case "th_open":
    case "td_open":
      if (/text-align/.test(token.attrGet("style") ?? "")) c.alignedCells++;
      break;
    case "heading_open":
      c.headings++;
      break;
    case "blockquote_open":
      c.quotes++;
      break;
    case "html_block":
      c.htmlParts++;
      break;
    case "html_inline":
      if (!TASK_BOX.test(token.content)) c.htmlParts++;
      break;
    case "hardbreak":
      c.lineBreaks++;
      break;
    case "code_inline":
      parts.inlineCode.push(token.content);
      break;
  }
  if (isMathToken(token.type)) {
    c.formulas++;
    parts.formulas.push(formulaAsWritten(token));
  }
  for (const child of token.children ?? []) visit(child, parts);
}

export function countParts(tokens: readonly Token[]): TextParts {
  const parts: TextParts = { counts: emptyCounts(), formulas: [], inlineCode: [], addresses: new Set() };
  for (const token of tokens) visit(token, parts);
  return parts;
}
