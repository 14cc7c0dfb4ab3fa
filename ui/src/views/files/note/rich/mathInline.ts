// Formulas in the rich editor: one inline node `mathInline` for the three
// written forms, read by the shared maths rule so a note's formulas are the
// same in the editor as in every view, and written back as they were read.
import { Node } from "@tiptap/core";
import type { MarkdownIt, StateCore, Token } from "markdown-it";
import type { MarkdownSerializerState } from "prosemirror-markdown";
import type { Node as ProseNode } from "@tiptap/pm/model";

import { isMathToken, MATH_BLOCK, MATH_DISPLAY, MATH_INLINE, mathPlugin } from "../../../../markdown";

export interface MathAttributes {
  latex: string;
  display: boolean;
  block: boolean;
}

declare module "@tiptap/core" {
  interface Commands<ReturnType> {
    mathInline: {
      /** A new empty inline formula at the caret (its view opens the field at once). */
      insertMath: () => ReturnType;
    };
  }
}

const escapeAttribute = (text: string) =>
  text.replace(/&/g, "&amp;").replace(/"/g, "&quot;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

function placeholder({ latex, display, block }: MathAttributes): string {
  return `<span data-math="" data-latex="${escapeAttribute(latex)}" data-display="${display}" data-block="${block}"></span>`;
}

/** What a formula token stands for; a display formula whose inside begins and ends with a line break is a block. */
export function mathAttributesOf(token: Pick<Token, "type" | "content">): MathAttributes {
  if (token.type === MATH_BLOCK) return { latex: token.content, display: true, block: true };
  if (token.type === MATH_DISPLAY) {
    const block = /^\r?\n[\s\S]*\n$/.test(token.content) && token.content.trim() !== "";
    return { latex: block ? token.content.replace(/^\r?\n/, "").replace(/\r?\n$/, "") : token.content, display: true, block };
  }
  return { latex: token.content, display: false, block: false };
}

/** The formula as Markdown, in its written form. */
export function mathMarkdown({ latex, display, block }: MathAttributes): string {
  if (block) return `$$\n${latex}\n$$`;
  return display ? `$$${latex}$$` : `$${latex}$`;
}

// Notes an earlier save damaged carry formulas whose backslashes and marks were
// escaped as prose: when some formula has "\\" before a letter and none has a
// lone "\" before one, every formula is read back without those escapes.
function backslashesBeforeLetters(latex: string): { doubled: boolean; single: boolean } {
  let doubled = false;
  let single = false;
  for (let i = 0; i < latex.length; i++) {
    if (latex[i] !== "\\") continue;
    if (latex[i + 1] === "\\") {
      if (/[A-Za-z]/.test(latex[i + 2] ?? "")) doubled = true;
      i++;
    } else if (/[A-Za-z]/.test(latex[i + 1] ?? "")) single = true;
  }
  return { doubled, single };
}

export const unescapeFormula = (latex: string) => latex.replace(/\\\\(?=[A-Za-z])/g, "\\").replace(/\\([`*~[\]_])/g, "$1");

function formulaTokens(tokens: Token[], into: Token[] = []): Token[] {
  for (const token of tokens) {
    if (isMathToken(token.type)) into.push(token);
    if (token.children) formulaTokens(token.children, into);
  }
  return into;
}

function unescapeDamagedFormulas(state: StateCore): void {
  const formulas = formulaTokens(state.tokens);
  const seen = formulas.map((t) => backslashesBeforeLetters(t.content));
  if (!seen.some((s) => s.doubled) || seen.some((s) => s.single)) return;
  for (const token of formulas) token.content = unescapeFormula(token.content);
}

const prepared = new WeakSet<MarkdownIt>();

/** The editor's parser reads formulas by the shared rule and hands them on as placeholder elements. */
export function setUpMathParsing(md: MarkdownIt): void {
  if (prepared.has(md)) return;
  prepared.add(md);
  md.use(mathPlugin);
  md.core.ruler.push("math_unescape", unescapeDamagedFormulas);
  md.renderer.rules[MATH_INLINE] = (tokens, i) => placeholder(mathAttributesOf(tokens[i]));
  md.renderer.rules[MATH_DISPLAY] = (tokens, i) => placeholder(mathAttributesOf(tokens[i]));
  md.renderer.rules[MATH_BLOCK] = (tokens, i) => `<p>${placeholder(mathAttributesOf(tokens[i]))}</p>\n`;
}

const booleanAttribute = (name: string) => ({
  default: false,
  parseHTML: (element: HTMLElement) => element.getAttribute(name) === "true",
  renderHTML: (attributes: Record<string, unknown>) => ({ [name]: String(attributes[name.slice(5)] === true) }),
});

export const MathInline = Node.create({
  name: "mathInline",
  group: "inline",
  inline: true,
  atom: true,
  selectable: true,

  addAttributes() {
    return {
      latex: {
        default: "",
        parseHTML: (element: HTMLElement) => element.getAttribute("data-latex") ?? "",
        renderHTML: (attributes: Record<string, unknown>) => ({ "data-latex": String(attributes.latex ?? "") }),
      },
      display: booleanAttribute("data-display"),
      block: booleanAttribute("data-block"),
    };
  },

  parseHTML() {
    return [{ tag: "span[data-math]" }];
  },

  renderHTML({ HTMLAttributes }) {
    return ["span", { "data-math": "", ...HTMLAttributes }];
  },

  renderText({ node }) {
    return mathMarkdown(node.attrs as MathAttributes);
  },

  addCommands() {
    return {
      insertMath:
        () =>
        ({ commands }) =>
          commands.insertContent({ type: this.name, attrs: { latex: "", display: false, block: false } }),
    };
  },

  addStorage() {
    return {
      markdown: {
        // An empty formula (one whose field was left empty) is not written: "$$" would read back as text.
        serialize(state: MarkdownSerializerState, node: ProseNode) {
          const attributes = node.attrs as MathAttributes;
          if (attributes.latex.trim() !== "") state.text(mathMarkdown(attributes), false);
        },
        parse: {
          setup: setUpMathParsing,
        },
      },
    };
  },
});
