// A note's body made ready for the rich editor: blanks inside picture
// addresses (not written in angle brackets) become "%20", so that the picture
// survives the reading; code stays exactly as written. Formulas are handed on
// by the editor's parser itself (the shared maths rule).
import { outsideCode } from "../../../../markdown";

// "![alt](" and blanks, the address, then an optional quoted title and ")".
const IMAGE_REFERENCE = /(!\[[^\]\n]*\]\([ \t]*)([^)\n]*?)((?:[ \t]+(?:"[^"\n]*"|'[^'\n]*'))?[ \t]*\))/g;

export function encodeImageBlanks(body: string): string {
  return outsideCode(body, (prose) =>
    prose.replace(IMAGE_REFERENCE, (whole, opening: string, address: string, rest: string) =>
      address.startsWith("<") || !/[ \t]/.test(address) ? whole : `${opening}${address.replace(/[ \t]/g, "%20")}${rest}`,
    ),
  );
}

export const prepareForRichEditor = encodeImageBlanks;
