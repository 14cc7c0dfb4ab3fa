// A formula in the rich editor: drawn by the TeX renderer (display or inline,
// errors shown in place), "equation" while empty; pressing on it opens a field
// for its source. Enter or leaving the field keeps the trimmed text, Escape
// keeps the formula as it was. A new empty formula opens its field at once.
import { NodeViewWrapper, type ReactNodeViewProps } from "@tiptap/react";
import { useEffect, useRef, useState } from "react";

import { MathFormula } from "../../../../markdown/maths/MathFormula";
import { RICH_TEXTS } from "../noteTexts";
import type { MathAttributes } from "./mathInline";

export function MathInlineView({ node, updateAttributes, selected, editor, getPos }: ReactNodeViewProps) {
  const { latex, display, block } = node.attrs as MathAttributes;
  const [editing, setEditing] = useState<string | null>(() => (latex === "" ? "" : null));
  const field = useRef<HTMLInputElement>(null);
  // Closing the field moves the focus, which blurs it: a close is taken once.
  const open = useRef(editing !== null);

  useEffect(() => {
    if (editing !== null) field.current?.focus();
  }, [editing !== null]);

  const start = () => {
    open.current = true;
    setEditing(latex);
  };

  const finish = (keep: boolean) => {
    if (!open.current || editing === null) return;
    open.current = false;
    const text = editing.trim();
    setEditing(null);
    if (keep && text !== latex) updateAttributes({ latex: text });
    // Back to the text right after the formula.
    const at = typeof getPos === "function" ? getPos() : undefined;
    if (at !== undefined) editor.chain().focus().setTextSelection(at + node.nodeSize).run();
  };

  return (
    <NodeViewWrapper
      as="span"
      className={`note-math${display ? " display" : ""}${block ? " block" : ""}${selected ? " selected" : ""}`}
      onMouseDown={(e: React.MouseEvent) => {
        if (editing !== null) return;
        e.preventDefault();
        start();
      }}
    >
      {editing !== null ? (
        <input
          ref={field}
          className="note-math-field"
          value={editing}
          placeholder={RICH_TEXTS.equationHint}
          size={Math.max(8, editing.length + 2)}
          spellCheck={false}
          aria-label={RICH_TEXTS.equationHint}
          onChange={(e) => setEditing(e.target.value)}
          onBlur={() => finish(true)}
          onKeyDown={(e) => {
            e.stopPropagation();
            if (e.key === "Enter") {
              e.preventDefault();
              finish(true);
            } else if (e.key === "Escape") {
              e.preventDefault();
              finish(false);
            }
          }}
        />
      ) : latex.trim() === "" ? (
        <span className="note-math-empty">{RICH_TEXTS.equationWord}</span>
      ) : (
        <MathFormula tex={latex} display={display} />
      )}
    </NodeViewWrapper>
  );
}
