// What goes into the head of a previewed page, and where: the character set,
// a base element at the page's folder so its relative resources load beside
// it, and the policy when one is in force. A policy must come before anything
// the page loads, so then the addition goes before the first real content;
// without one it goes right after the opening head tag.
import { afterByteOrderMark, pagePrologue } from "../../../foundation/html/prologue";

const escapeAttribute = (text: string) => text.replace(/&/g, "&amp;").replace(/"/g, "&quot;");

/** The elements added: charset, base (the folder's asset address, ending with a separator), the policy's meta element. */
export function headAddition(baseAddress: string, policy: string | null): string {
  return (
    '<meta charset="utf-8">' +
    `<base href="${escapeAttribute(baseAddress)}">` +
    (policy === null ? "" : `<meta http-equiv="Content-Security-Policy" content="${escapeAttribute(policy)}">`)
  );
}

const OPENING_HEAD = /<head(?=[\s>/])[^>]*>/i;
const OPENING_HTML = /<html(?=[\s>/])[^>]*>/i;

function afterTag(page: string, from: number, tag: RegExp): number | null {
  const m = tag.exec(page.slice(from));
  return m ? from + m.index + m[0].length : null;
}

/** Where the addition goes: see the file's opening lines. */
export function headInsertionPoint(page: string, withPolicy: boolean): number {
  const prologue = pagePrologue(page);
  if (withPolicy) return prologue?.end ?? afterByteOrderMark(page);
  const contentStart = prologue?.end ?? afterByteOrderMark(page);
  return (
    afterTag(page, contentStart, OPENING_HEAD) ??
    afterTag(page, contentStart, OPENING_HTML) ??
    (prologue?.doctype ? prologue.end : afterByteOrderMark(page))
  );
}

export function insertHeadAddition(page: string, addition: string, withPolicy: boolean): string {
  const point = headInsertionPoint(page, withPolicy);
  return page.slice(0, point) + addition + page.slice(point);
}
