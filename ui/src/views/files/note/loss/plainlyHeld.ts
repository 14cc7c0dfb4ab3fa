// Whether a note is made only of what the rich editor holds exactly, read
// from the tokens the loss check's reading already has: headings, paragraphs
// of plain text with single marks, links and formulas as the editor writes
// them, lists and task lists of paragraphs, quotes, rules, fenced code and
// plain tables. Such a note survives the round trip unchanged, so it needs no
// trip through the editor. Anything else (HTML, pictures, escapes, reference
// links, alignments, marks inside marks, indented code, ...) is left to the
// full round trip, which names what it would lose.
import type { Token } from "markdown-it";

import { MATH_BLOCK, MATH_DISPLAY, MATH_INLINE } from "../../../../markdown";
import { mathAttributesOf } from "../rich/mathInline";
import { linkAddressAllowed } from "../rich/linkAddress";
import type { ReadMarkdown } from "./comparedMarkdown";

const TASK_BOX = /^<input [^>]*class="task-list-item-checkbox"[^>]*>$/;
/** A fence's language as the code block keeps it. */
const PLAIN_LANGUAGE = /^[A-Za-z0-9_+-]*$/;
const BLOCK_PAIRS = new Set(["paragraph", "heading", "bullet_list", "ordered_list", "list_item", "blockquote", "table", "thead", "tbody", "tr", "th", "td"]);
const MARKS = new Set(["strong", "em", "s"]);

// A formula is written back exactly as read, unless the editor's reading undoes
// escapes an earlier save left in it (a doubled backslash before a letter).
function formulaKept(token: Token): boolean {
  if (/\\\\[A-Za-z]/.test(token.content) || token.content.trim() === "") return false;
  const attributes = mathAttributesOf(token);
  if (token.type === MATH_BLOCK) return token.markup.startsWith("$") && !attributes.latex.startsWith("\n") && !attributes.latex.endsWith("\n");
  // A display formula that reads as a block is written as one, with its own line breaks.
  return !attributes.block && token.content === token.content.trim();
}

function inlineHeld(children: readonly Token[], inTable: boolean, inTaskItem: boolean): boolean {
  const open: string[] = [];
  for (const [at, t] of children.entries()) {
    switch (t.type) {
      case "text":
      case "softbreak":
        continue;
      case "code_inline":
        if (t.content !== t.content.trim() || t.content.includes("`") || (inTable && t.content.includes("|"))) return false;
        continue;
      case MATH_INLINE:
      case MATH_DISPLAY:
        if (!formulaKept(t)) return false;
        continue;
      case "html_inline":
        // Only the box that the task-list rule puts at the start of a task item.
        if (!inTaskItem || at !== 0 || !TASK_BOX.test(t.content)) return false;
        continue;
      case "link_open":
        if (open.length > 0 || t.markup === "autolink" || t.markup === "linkify" || t.attrs?.length !== 1 || !linkAddressAllowed(t.attrGet("href"))) return false;
        open.push("link");
        continue;
      case "link_close":
        open.pop();
        continue;
      default: {
        const mark = t.type.replace(/_(open|close)$/, "");
        if (!MARKS.has(mark)) return false;
        // One mark at a time: the editor orders marks inside marks its own way.
        if (t.type.endsWith("_open")) {
          if (open.length > 0) return false;
          open.push(mark);
        } else open.pop();
      }
    }
  }
  return true;
}

// The one attribute a block may carry: the task-list rule's classes.
const TASK_CLASSES: Record<string, string> = { bullet_list: "contains-task-list", list_item: "task-list-item" };

/** Whether the note's reading holds only what the rich editor keeps exactly as it renders. */
export function plainlyHeld(read: ReadMarkdown): boolean {
  if (Object.keys(read.references).length > 0) return false;
  // The open blocks around the token; task items stand as "task_item".
  const within: string[] = [];
  for (const t of read.tokens) {
    const pair = t.type.match(/^(.*)_(open|close)$/);
    if (pair && BLOCK_PAIRS.has(pair[1])) {
      if (pair[2] === "close") {
        within.pop();
        continue;
      }
      const block = pair[1];
      if (t.attrs?.some(([name, value]) => name !== "class" || value !== TASK_CLASSES[block])) return false;
      // Headings, quotes and tables stand at the top; lists and quotes hold paragraphs and lists.
      if ((block === "blockquote" || block === "table" || block === "heading") && within.length > 0) return false;
      within.push(block === "list_item" && t.attrs ? "task_item" : block);
      continue;
    }
    const parent = within[within.length - 1];
    switch (t.type) {
      case "inline":
        if (!inlineHeld(t.children ?? [], parent === "th" || parent === "td", within[within.length - 2] === "task_item")) return false;
        continue;
      case "hr":
        if (parent !== undefined) return false;
        continue;
      case "fence":
        if (parent !== undefined || !t.markup.startsWith("`") || !PLAIN_LANGUAGE.test(t.info) || /```|~~~/.test(t.content) || !t.content.endsWith("\n")) return false;
        continue;
      case MATH_BLOCK:
        if (parent !== undefined || !formulaKept(t)) return false;
        continue;
      default:
        return false;
    }
  }
  return true;
}
