// The maths syntax as one markdown-it plugin, shared by the views and the note
// editor: "$x$" inline, "$$x$$" display, "$$" on lines of their own around a
// block formula, and a fenced block in the language "math".
import type { MarkdownIt, StateBlock, StateCore, StateInline } from "markdown-it";

/** Token types the plugin makes; their `content` is the formula's source. */
export const MATH_INLINE = "math_inline";
export const MATH_DISPLAY = "math_display";
export const MATH_BLOCK = "math_block";

const DOLLAR = 0x24;
const isBlank = (c: string | undefined) => c === " " || c === "\t" || c === "\n" || c === "\r";
const isDigit = (c: string | undefined) => c !== undefined && c >= "0" && c <= "9";

function displayInline(state: StateInline, silent: boolean): boolean {
  const start = state.pos + 2;
  const end = state.src.indexOf("$$", start);
  if (end < 0 || end >= state.posMax) return false;
  const formula = state.src.slice(start, end);
  if (formula.includes("$") || formula.trim() === "") return false;
  if (!silent) {
    const token = state.push(MATH_DISPLAY, "math", 0);
    token.content = formula;
    token.markup = "$$";
  }
  state.pos = end + 2;
  return true;
}

// Only the first "$" after the opening can close it, so "$5 and $6" stays text.
function inline(state: StateInline, silent: boolean): boolean {
  const { src, pos, posMax } = state;
  if (isBlank(src[pos + 1]) || pos + 1 >= posMax) return false;
  let close = -1;
  for (let i = pos + 1; i < posMax; i++) {
    const c = src[i];
    if (c === "\n") return false;
    if (c === "\\") i++;
    else if (c === "$") {
      close = i;
      break;
    }
  }
  if (close < 0 || isBlank(src[close - 1]) || isDigit(src[close + 1])) return false;
  if (!silent) {
    const token = state.push(MATH_INLINE, "math", 0);
    token.content = src.slice(pos + 1, close);
    token.markup = "$";
  }
  state.pos = close + 1;
  return true;
}

function mathInline(state: StateInline, silent: boolean): boolean {
  if (state.src.charCodeAt(state.pos) !== DOLLAR) return false;
  return state.src.charCodeAt(state.pos + 1) === DOLLAR ? displayInline(state, silent) : inline(state, silent);
}

const lineText = (state: StateBlock, line: number) =>
  state.src.slice(state.bMarks[line] + state.tShift[line], state.eMarks[line]);

function mathBlock(state: StateBlock, startLine: number, endLine: number, silent: boolean): boolean {
  if (state.sCount[startLine] - state.blkIndent >= 4) return false;
  if (lineText(state, startLine).trimEnd() !== "$$") return false;
  let close = startLine + 1;
  for (; close < endLine; close++) {
    if (state.sCount[close] < state.blkIndent && !state.isEmpty(close)) return false;
    if (lineText(state, close).trim() === "$$") break;
  }
  if (close >= endLine) return false;
  const formula = state.getLines(startLine + 1, close, state.blkIndent, false).replace(/\n$/, "");
  if (formula.includes("$") || formula.trim() === "") return false;
  if (silent) return true;
  const token = state.push(MATH_BLOCK, "math", 0);
  token.block = true;
  token.content = formula;
  token.markup = "$$";
  token.map = [startLine, close + 1];
  state.line = close + 1;
  return true;
}

function mathFences(state: StateCore): void {
  for (const token of state.tokens) {
    if (token.type !== "fence" || token.info.trim().split(/\s+/)[0].toLowerCase() !== "math") continue;
    token.type = MATH_BLOCK;
    token.content = token.content.replace(/\n$/, "");
  }
}

export function mathPlugin(md: MarkdownIt): void {
  md.inline.ruler.after("escape", "math", mathInline);
  md.block.ruler.before("fence", "math_block", mathBlock, { alt: ["paragraph", "reference", "blockquote", "list"] });
  md.core.ruler.after("block", "math_fences", mathFences);
}

/** Every formula of a token stream, in order (the note editor counts them). */
export function isMathToken(type: string): boolean {
  return type === MATH_INLINE || type === MATH_DISPLAY || type === MATH_BLOCK;
}
