// A press in the page around the note's text (below a short note, in the
// margins beside its measure) puts the caret where the text is nearest, as a
// word processor does, instead of leaving the editor without a caret.
import type { Editor } from "@tiptap/core";

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** The point inside the text's box nearest to the press (a pixel inside each edge). */
export function nearestInside(box: Box, x: number, y: number): { left: number; top: number } {
  const clamp = (v: number, lo: number, hi: number) => (hi < lo ? lo : Math.min(Math.max(v, lo), hi));
  return { left: clamp(x, box.left + 1, box.right - 1), top: clamp(y, box.top + 1, box.bottom - 1) };
}

/**
 * Handles a primary-button press on the page around the text; true when it put
 * the caret. Presses in the text itself and on the page's scroll bar are left
 * to the editor and the page.
 */
export function caretAtPress(editor: Editor, page: HTMLElement, e: { button: number; clientX: number; clientY: number; target: EventTarget | null }): boolean {
  const prose = editor.view.dom as HTMLElement;
  if (e.button !== 0 || !(e.target instanceof Node) || prose.contains(e.target)) return false;
  const frame = page.getBoundingClientRect();
  if (e.clientX >= frame.left + page.clientWidth || e.clientY >= frame.top + page.clientHeight) return false;
  const at = editor.view.posAtCoords(nearestInside(prose.getBoundingClientRect(), e.clientX, e.clientY));
  editor.chain().focus().setTextSelection(at ? at.pos : editor.state.doc.content.size).run();
  return true;
}
