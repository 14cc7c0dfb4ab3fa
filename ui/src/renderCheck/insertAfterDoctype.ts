import { afterByteOrderMark, pagePrologue } from "../foundation/html/prologue";

/** The page with `head` right after its doctype, else at its very start (after a byte order mark). */
export function insertAfterDoctype(page: string, head: string): string {
  const prologue = pagePrologue(page);
  const point = prologue?.doctype ? prologue.end : afterByteOrderMark(page);
  return page.slice(0, point) + head + page.slice(point);
}
