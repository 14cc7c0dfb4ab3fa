// The headings of a file with the line each stands on in the file: an HTML
// page's h1 to h6 from the parsed source, or a Markdown file's "#" headings
// outside fenced code.
import { findElements, headingLevel, headingText, parseHtml } from "./htmlTree";

export interface Heading {
  line: number;
  level: number;
  text: string;
}

export async function htmlOutline(html: string): Promise<Heading[]> {
  return findElements(await parseHtml(html), (e) => headingLevel(e) !== null).map((e) => ({
    line: e.sourceCodeLocation?.startLine ?? 0,
    level: headingLevel(e)!,
    text: headingText(e),
  }));
}

const FENCE = /^\s{0,3}(`{3,}|~{3,})/;
const ATX = /^\s{0,3}(#{1,6})(?:[ \t]+(.*?))?(?:[ \t]+#+)?[ \t]*$/;

export function markdownOutline(text: string): Heading[] {
  const headings: Heading[] = [];
  let fence: string | null = null;
  text.split("\n").forEach((raw, i) => {
    const line = raw.replace(/\r$/, "");
    const opening = FENCE.exec(line);
    if (fence !== null) {
      // A fence closes with a run of the same mark at least as long.
      if (opening && opening[1][0] === fence[0] && opening[1].length >= fence.length && line.trim() === opening[1]) fence = null;
      return;
    }
    if (opening) {
      fence = opening[1];
      return;
    }
    const heading = ATX.exec(line);
    if (heading) headings.push({ line: i + 1, level: heading[1].length, text: (heading[2] ?? "").trim() });
  });
  return headings;
}

/** "40:## Results", one line per heading. */
export const outlineLine = (h: Heading): string => `${h.line}:${"#".repeat(h.level)} ${h.text}`;
