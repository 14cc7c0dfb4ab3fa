// A formula in the rich editor, drawn without a React root of its own (a note
// may hold hundreds): the TeX renderer's output (display or inline, errors in
// place), "equation" while empty; pressing on it opens a field for its source.
// Enter or leaving the field keeps the trimmed text, Escape keeps the formula
// as it was. A new empty formula opens its field at once.
import type { NodeViewRenderer } from "@tiptap/core";
import type { Node as ProseNode } from "@tiptap/pm/model";

import { MATH_ERROR_COLOUR } from "../../../../markdown/maths/MathFormula";
import { renderMath } from "../../../../markdown/maths/renderMath";
import { RICH_TEXTS } from "../noteTexts";
import type { MathAttributes } from "./mathInline";

function drawFormula(into: HTMLElement, { latex, display }: MathAttributes): void {
  const shown = document.createElement("span");
  if (latex.trim() === "") {
    shown.className = "note-math-empty";
    shown.textContent = RICH_TEXTS.equationWord;
  } else {
    const result = renderMath(latex, display);
    if ("error" in result) {
      shown.className = "katex-error";
      shown.style.color = MATH_ERROR_COLOUR;
      shown.title = result.error;
      shown.textContent = latex;
    } else {
      // KaTeX's markup is made from the formula, never copied from it.
      shown.innerHTML = result.html;
      if (result.note) shown.title = result.note;
    }
  }
  into.replaceChildren(shown);
}

export const mathNodeView: NodeViewRenderer = ({ node, editor, getPos }) => {
  const dom = document.createElement("span");
  let current: ProseNode = node;
  let selected = false;
  let field: HTMLInputElement | null = null;

  const attributes = () => current.attrs as MathAttributes;
  const classes = () => {
    const { display, block } = attributes();
    dom.className = `note-math${display ? " display" : ""}${block ? " block" : ""}${selected ? " selected" : ""}`;
  };
  const draw = () => {
    classes();
    drawFormula(dom, attributes());
  };

  const close = (keep: boolean) => {
    if (!field) return;
    const text = field.value.trim();
    field = null;
    const at = getPos();
    if (keep && text !== attributes().latex && typeof at === "number") {
      editor.view.dispatch(editor.view.state.tr.setNodeMarkup(at, undefined, { ...attributes(), latex: text }));
    } else draw();
    // Back to the text right after the formula.
    if (typeof at === "number") editor.chain().focus().setTextSelection(at + current.nodeSize).run();
  };

  const open = () => {
    if (field || !editor.isEditable) return;
    const input = document.createElement("input");
    input.className = "note-math-field";
    input.value = attributes().latex;
    input.placeholder = RICH_TEXTS.equationHint;
    input.setAttribute("aria-label", RICH_TEXTS.equationHint);
    input.spellcheck = false;
    input.size = Math.max(8, input.value.length + 2);
    input.addEventListener("input", () => (input.size = Math.max(8, input.value.length + 2)));
    input.addEventListener("keydown", (e) => {
      e.stopPropagation();
      if (e.key === "Enter" || e.key === "Escape") {
        e.preventDefault();
        close(e.key === "Enter");
      }
    });
    input.addEventListener("blur", () => close(true));
    field = input;
    dom.replaceChildren(input);
    input.focus();
  };

  dom.addEventListener("mousedown", (e) => {
    if (field) return;
    e.preventDefault();
    open();
  });
  draw();
  if (attributes().latex === "") queueMicrotask(open);

  return {
    dom,
    update: (next) => {
      if (next.type !== current.type) return false;
      current = next;
      if (!field) draw();
      return true;
    },
    selectNode: () => {
      selected = true;
      classes();
    },
    deselectNode: () => {
      selected = false;
      classes();
    },
    stopEvent: (e) => field !== null && e.target === field,
    ignoreMutation: () => true,
    destroy: () => {
      field = null;
    },
  };
};
