// KaTeX's style sheet for an exported note, its fonts carried inside it as
// data, so the formulas keep their look in a file opened anywhere. The fonts
// are the application's own assets, read from its origin when a note is first
// exported in a run of the window. Only the faces ordinary formulas use are
// carried; the other faces' rules are left out, so the file names no font
// beside it (their glyphs fall back to the text's font).
import styleSheet from "katex/dist/katex.min.css?raw";
import amsRegular from "katex/dist/fonts/KaTeX_AMS-Regular.woff2?url";
import mainBold from "katex/dist/fonts/KaTeX_Main-Bold.woff2?url";
import mainItalic from "katex/dist/fonts/KaTeX_Main-Italic.woff2?url";
import mainRegular from "katex/dist/fonts/KaTeX_Main-Regular.woff2?url";
import mathItalic from "katex/dist/fonts/KaTeX_Math-Italic.woff2?url";
import size1Regular from "katex/dist/fonts/KaTeX_Size1-Regular.woff2?url";
import size2Regular from "katex/dist/fonts/KaTeX_Size2-Regular.woff2?url";
import size3Regular from "katex/dist/fonts/KaTeX_Size3-Regular.woff2?url";
import size4Regular from "katex/dist/fonts/KaTeX_Size4-Regular.woff2?url";

import { bytesToBase64 } from "../../../foundation/native";
import { EXPORT_TEXTS as T } from "../exportTexts";

/** The carried faces: the font file's name in the style sheet, and its asset address. */
export const CARRIED_FONTS: Readonly<Record<string, string>> = {
  "KaTeX_Main-Regular": mainRegular,
  "KaTeX_Main-Bold": mainBold,
  "KaTeX_Main-Italic": mainItalic,
  "KaTeX_Math-Italic": mathItalic,
  "KaTeX_Size1-Regular": size1Regular,
  "KaTeX_Size2-Regular": size2Regular,
  "KaTeX_Size3-Regular": size3Regular,
  "KaTeX_Size4-Regular": size4Regular,
  "KaTeX_AMS-Regular": amsRegular,
};

const FONT_FACE = /@font-face\s*\{[^}]*\}/g;
const FONT_FILE = /url\(\s*["']?fonts\/(KaTeX_[A-Za-z0-9-]+)\.woff2["']?\s*\)/;
const FONT_SOURCES = /src\s*:[^;}]*/;

async function fontAsData(address: string): Promise<string> {
  const response = await fetch(address);
  if (!response.ok) throw new Error(T.fontsMissing(response.status));
  const bytes = new Uint8Array(await response.arrayBuffer());
  return `data:font/woff2;base64,${bytesToBase64(bytes)}`;
}

/** The style sheet with each carried face's sources replaced by its data, the other faces left out. */
export function styleWithFonts(sheet: string, fonts: ReadonlyMap<string, string>): string {
  return sheet.replace(FONT_FACE, (rule) => {
    const file = FONT_FILE.exec(rule)?.[1];
    const data = file ? fonts.get(file) : undefined;
    return data ? rule.replace(FONT_SOURCES, `src:url(${data}) format("woff2")`) : "";
  });
}

let made: Promise<string> | null = null;

async function make(): Promise<string> {
  const entries = await Promise.all(
    Object.entries(CARRIED_FONTS).map(async ([file, address]) => [file, await fontAsData(address)] as const),
  );
  return styleWithFonts(styleSheet, new Map(entries));
}

/** KaTeX's style sheet with its fonts as data; a failed attempt is forgotten. */
export function formulaStyle(): Promise<string> {
  if (!made) {
    const attempt = make();
    made = attempt;
    attempt.catch(() => {
      if (made === attempt) made = null;
    });
  }
  return made;
}

/** Forgets the made style sheet, as a new run of the window would (tests). */
export function forgetFormulaStyle(): void {
  made = null;
}
