// Undoes the escapes an earlier save wrote into notes: task boxes of list
// items ("- \[ \] …"), wiki links, citations and footnote references. Code is
// left alone (the code rule).
import { fencedLines, outsideCode } from "./codeRule";
import { taskBoxPhrases, wikiLinkPhrases } from "./fixPhrases";

export interface UnescapedText {
  text: string;
  /** The fix phrases, task boxes first. */
  fixed: string[];
}

// A list marker (with any quote markers and indentation before it), then the escaped box and a blank.
const ESCAPED_TASK_BOX = /^((?:[ \t]*>[ \t]?)*[ \t]*(?:[-*+]|\d{1,9}[.)])[ \t]+)\\\[([ xX])\\\](?=[ \t])/;
const WIKI_LINK = /\\\[\\\[(.+?)\\\]\\\]/g;
const CITATION = /\\\[Source:(.+?)\\\]/g;
const FOOTNOTE = /\\\[\\?\^(.+?)\\\]/g;
const INNER_ESCAPE = /\\([[\]_*`~^])/g;

const plainInside = (text: string) => text.replace(INNER_ESCAPE, "$1");

export function unescapeMarkdownMarks(text: string): UnescapedText {
  let taskBoxes = 0;
  const lines = text.split(/(?<=\n)/);
  const fenced = fencedLines(lines);
  const boxed = lines
    .map((line, i) =>
      fenced[i]
        ? line
        : line.replace(ESCAPED_TASK_BOX, (_, marker: string, mark: string) => {
            taskBoxes += 1;
            return `${marker}[${mark}]`;
          }),
    )
    .join("");

  let links = 0;
  const linked = outsideCode(boxed, (prose) =>
    prose
      .replace(WIKI_LINK, (_, inner: string) => {
        links += 1;
        return `[[${plainInside(inner)}]]`;
      })
      .replace(CITATION, (_, inner: string) => {
        links += 1;
        return `[Source:${plainInside(inner)}]`;
      })
      .replace(FOOTNOTE, (_, inner: string) => {
        links += 1;
        return `[^${plainInside(inner)}]`;
      }),
  );
  return { text: linked, fixed: [...taskBoxPhrases(taskBoxes), ...wikiLinkPhrases(links)] };
}
