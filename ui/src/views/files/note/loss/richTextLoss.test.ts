// @vitest-environment jsdom
// The loss check over one small note per thing a round trip can lose, and
// plain notes that lose nothing.
import { describe, expect, it } from "vitest";

import { richTextLoss } from "./richTextLoss";

describe("richTextLoss", () => {
  it.each([
    ["an aligned table", "| Part | Torque |\n| --- | ---: |\n", ["column alignment"]],
    ["a table aligned in both columns", "| Part | Torque |\n| :--- | ---: |\n| Bolt | 12 Nm |\n", ["4 column alignments"]],
    ["an HTML block", "Before.\n\n<div>hello</div>\n\nAfter.\n", ["some HTML"]],
    ["an unused link-reference definition", "See the [manual][m].\n\n[m]: https://example.com/m\n[spare]: https://example.com/spare\n", ["a link address"]],
    ["a formula written as a math fence", "Energy:\n\n```math\nE = mc^2\n```\n", ["a formula as written"]],
    ["two formulas an earlier save escaped", "Ratio $\\\\frac{a}{b}$ and $x\\_1$.\n", ["2 formulas as written"]],
    ["inline code with blanks inside", "Run `  x  ` now.\n", ["spacing inside inline code"]],
    ["an HTML span", "A <span>red</span> word.\n", ["2 HTML parts"]],
    ["a picture inside a line of text", "See ![pump](pump.png) here.\n", ["some formatting"]],
  ])("names what %s would lose", (_, text, lost) => {
    const answer = richTextLoss(text);
    expect(answer.lost).toEqual(lost);
    expect(answer.lossy).toBe(true);
  });

  it.each([
    ["a plain note", "# Pump\n\nThe seal is replaced every **2,000** cycles.\n\n- check the flange\n- order a spare\n"],
    ["a note with a plain table, tasks and formulas", "| a | b |\n| --- | --- |\n| 1 | 2 |\n\n- [ ] one\n- [x] two\n\nInline $x^2$, display $$y$$ and\n\n$$\n\\frac{a}{b}\n$$\n"],
    ["wiki links, citations and footnote references", "See [[Gate valve]] and [Source: manual p. 4] and [^1].\n"],
    ["amounts written with dollar signs", "It costs $5 and $6 a piece.\n"],
    ["a picture whose address has blanks", "![pump](pictures/my pump.png)\n"],
    ["a hard line break written as HTML", "First line<br>second line\n"],
    ["text that only looks like maths or HTML", "Escaped \\$x\\$ and &amp;lt;b&amp;gt; stay text.\n"],
  ])("finds nothing lost in %s", (_, text) => {
    expect(richTextLoss(text)).toMatchObject({ lossy: false, lost: [] });
  });

  it("keeps the front matter before the body it writes", () => {
    const text = "---\ntitle: Pump\ntags: [a, b]\n---\n# Pump\n\nText *here*.\n";
    expect(richTextLoss(text).normalized).toBe("---\ntitle: Pump\ntags: [a, b]\n---\n# Pump\n\nText *here*.\n");
  });
});

  it("answers a text it has seen from memory, and forgets the oldest after eight others", () => {
    const text = "# Remembered\n";
    const first = richTextLoss(text);
    expect(richTextLoss(text)).toBe(first);
    for (let i = 0; i < 8; i++) richTextLoss(`note ${i}\n`);
    expect(richTextLoss(text)).not.toBe(first);
    expect(richTextLoss(text)).toEqual(first);
  });
