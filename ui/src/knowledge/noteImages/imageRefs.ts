// The image references of a Markdown text (`![alt](target "title")`, the
// target bare or in angle brackets), and the text with chosen targets
// replaced. Only inline images are read: they are what notes hold.

export interface ImageRef {
  alt: string;
  target: string;
  /** The title part as written, with its leading blank and quotes ("" without one). */
  title: string;
}

const IMAGE = /!\[([^\]\n]*)\]\(\s*(?:<([^>\n]*)>|([^\s()<>]+))((?:\s+"[^"\n]*"|\s+'[^'\n]*')?)\s*\)/g;

/** The image references in order. */
export function imageRefs(markdown: string): ImageRef[] {
  return [...markdown.matchAll(IMAGE)].map((m) => ({ alt: m[1], target: m[2] ?? m[3] ?? "", title: m[4] ?? "" }));
}

/** A target written so that Markdown reads it back whole: in angle brackets when it holds blanks or parentheses. */
export const writtenTarget = (target: string): string => (/[\s()]/.test(target) ? `<${target}>` : target);

/**
 * The text with each image's target replaced by what `replace` answers for it
 * (its position among the images, from 0); undefined keeps the image as written.
 */
export async function replaceImageTargets(
  markdown: string,
  replace: (ref: ImageRef, index: number) => Promise<string | undefined> | string | undefined,
): Promise<string> {
  const parts: string[] = [];
  let at = 0;
  let index = 0;
  for (const m of markdown.matchAll(IMAGE)) {
    const ref: ImageRef = { alt: m[1], target: m[2] ?? m[3] ?? "", title: m[4] ?? "" };
    const next = await replace(ref, index++);
    const start = m.index ?? 0;
    parts.push(markdown.slice(at, start));
    parts.push(next === undefined ? m[0] : `![${ref.alt}](${writtenTarget(next)}${ref.title})`);
    at = start + m[0].length;
  }
  parts.push(markdown.slice(at));
  return parts.join("");
}
