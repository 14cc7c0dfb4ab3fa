// The two repairs of damaged notes over the code rule: escaped marks undone
// outside code, and tables and links put back from an older text.
import { describe, expect, it } from "vitest";

import { outsideCode, splitCode } from "./codeRule";
import { restoreFromOlder } from "./restoreFromOlder";
import { unescapeMarkdownMarks } from "./unescapeMarkdownMarks";

describe("the code rule", () => {
  it.each<[string, string, string]>([
    ["a fence of backticks closed by a longer one", "a\n```js\nx\n`````\nb", "A\n```js\nx\n`````\nB"],
    ["a fence closed only by the same character", "a\n~~~\nx\n```\ny\n~~~\nb", "A\n~~~\nx\n```\ny\n~~~\nB"],
    ["a fence never closed runs to the end", "a\n   ````\nx\n```\ny", "A\n   ````\nx\n```\ny"],
    ["four blanks are no fence", "a\n    ```\nb", "A\n    ```\nB"],
    ["inline code by the length of its run", "a ``x ` y`` b `c` d", "A ``x ` y`` B `c` D"],
    ["a run without its pair is text", "a ``` b `c` d", "A ``` B `c` D"],
    ["every \\$", "a \\$5 b", "A \\$5 B"],
  ])("%s", (_, text, expected) => {
    expect(outsideCode(text, (prose) => prose.toUpperCase())).toBe(expected);
    expect(splitCode(text).map((p) => p.text).join("")).toBe(text);
  });
});

describe("unescapeMarkdownMarks", () => {
  it.each<[string, string, string, string[]]>([
    ["a task box of a list line", "- \\[ \\] check the valve\n1. \\[x\\] done\n> * \\[X\\] quoted", "- [ ] check the valve\n1. [x] done\n> * [X] quoted", ["3 task boxes"]],
    ["a task box inside a fenced block is kept", "```\n- \\[ \\] code\n```\n- \\[ \\] prose", "```\n- \\[ \\] code\n```\n- [ ] prose", ["a task box"]],
    ["an escaped box in inline code is kept", "Write `- \\[ \\] item` for a task", "Write `- \\[ \\] item` for a task", []],
    ["an escaped box that is not a list item is kept", "\\[ \\] no marker", "\\[ \\] no marker", []],
    ["a wiki link", "See \\[\\[Page\\]\\].", "See [[Page]].", ["a wiki link or citation"]],
    ["a citation, with its inner escapes", "\\[Source: a\\_b\\]", "[Source: a_b]", ["a wiki link or citation"]],
    ["footnote references both ways", "x\\[\\^1\\] y\\[^2\\]", "x[^1] y[^2]", ["2 wiki links or citations"]],
    ["a wiki link in inline code is kept", "`\\[\\[Page\\]\\]` and \\[\\[Page\\]\\]", "`\\[\\[Page\\]\\]` and [[Page]]", ["a wiki link or citation"]],
    ["\\$ is kept", "Cost \\$5, see \\[\\[Prices\\]\\]", "Cost \\$5, see [[Prices]]", ["a wiki link or citation"]],
    ["both kinds, task boxes first", "- \\[ \\] read \\[\\[A\\]\\] and \\[\\[B\\]\\]", "- [ ] read [[A]] and [[B]]", ["a task box", "2 wiki links or citations"]],
    ["a sound note", "- [ ] fine [[Page]]", "- [ ] fine [[Page]]", []],
  ])("%s", (_, text, expected, fixed) => {
    expect(unescapeMarkdownMarks(text)).toEqual({ text: expected, fixed });
  });
});

describe("restoreFromOlder", () => {
  const olderTable = "# Pump\n\nIntro\n\n| Part | Torque |\n| --- | --- |\n| Bolt | 12 Nm |\n\nEnd\n";

  it("puts back a table that was run together into one line", () => {
    const current = "# Pump\n\nIntro, edited since\n\nPartTorqueBolt12 Nm\n\nEnd\n";
    expect(restoreFromOlder(current, olderTable)).toMatchObject({
      text: "# Pump\n\nIntro, edited since\n\n| Part | Torque |\n| --- | --- |\n| Bolt | 12 Nm |\n\nEnd\n",
      fixed: ["a table"],
    });
  });

  it("puts back a paragraph's links, never replacing one that still has a link", () => {
    const older = "See [the manual](docs/m.pdf) and [the log](log.txt).\n\nAsk [Ann](mailto:a@b.c) or the vendor.\n";
    const current = "See the manual and the log.\n\nAsk [Ann](mailto:a@b.c) or the vendor.\n";
    expect(restoreFromOlder(current, older)).toMatchObject({
      text: "See [the manual](docs/m.pdf) and [the log](log.txt).\n\nAsk [Ann](mailto:a@b.c) or the vendor.\n",
      fixed: ["the links of a paragraph"],
    });
    const stillLinked = "See [the manual](other.pdf) and the log.\n";
    expect(restoreFromOlder(stillLinked, older)).toEqual({ text: stillLinked, fixed: [], tables: 0, linkParagraphs: 0 });
  });

  it("keeps the current line's list and quote markers", () => {
    const older = "- [ ] Check [the valve](v.md) first\n\n> Read [the note](n.md)\n";
    const current = "1. [x] Check the valve first\n\n>Read the note\n";
    expect(restoreFromOlder(current, older).text).toBe("1. [x] Check [the valve](v.md) first\n\n>Read [the note](n.md)\n");
  });

  it("applies two replacements from the bottom up, so both land on their own lines", () => {
    const older = "A [link](a.md) here\n\n| x | y |\n| - | - |\n| 1 | 2 |\n\nLast [one](b.md)\n";
    const current = "A link here\n\nxy12\n\nLast one\n";
    expect(restoreFromOlder(current, older)).toMatchObject({
      text: "A [link](a.md) here\n\n| x | y |\n| - | - |\n| 1 | 2 |\n\nLast [one](b.md)\n",
      fixed: ["a table", "the links of 2 paragraphs"],
    });
  });

  it("leaves short paragraphs and texts with nothing to put back alone", () => {
    const older = "| a | b |\n| - | - |\n| c | d |\n";
    expect(restoreFromOlder("ab\n", "| a | b |\n| - | - |\n").text).toBe("ab\n");
    expect(restoreFromOlder("Something else\n", older).fixed).toEqual([]);
  });
});
