// @vitest-environment jsdom
// The loss check without the round trip: on every note below, plain or not,
// its answer is the round trip's own (what is lost, and the text the editor
// writes), and the notes made only of what the editor holds skip the trip.
import { describe, expect, it } from "vitest";

import { splitFrontMatter } from "../frontMatter";
import { serviceNote, serviceSection } from "../testing/serviceNotes";
import { readMarkdown } from "./comparedMarkdown";
import { plainlyHeld } from "./plainlyHeld";
import { encodeImageBlanks } from "./prepareBody";
import { lossByRoundTrip, richTextLoss } from "./richTextLoss";

const PLAIN: [string, string][] = [
  ["headings, marks and lists", "# Pump\n\nThe seal is replaced every **2,000** cycles, *not* ~~1,000~~.\n\n- check the flange\n- order a spare\n\n1. vent\n2. open\n"],
  ["a loose list and a nested one", "- first\n\n- second\n  - inner\n  - more\n"],
  ["a quote of a paragraph and a list", "> Keep the door shut.\n>\n> - always\n"],
  ["task items, tight and nested", "- [ ] one\n- [x] two\n  - [ ] inner\n"],
  ["a plain table with code and a link", "| a | b |\n| --- | --- |\n| `x` | [m](https://example.com/m) |\n| | 2 |\n"],
  ["formulas of each form", "Inline $x^2$, display $$y$$ and\n\n$$\n\\frac{a}{b}\n$$\n"],
  ["code fences with and without a language", "```\nplain\n```\n\n```python\nprint(1)\n```\n"],
  ["a rule and soft line breaks", "one\ntwo\n\n---\n\nthree\n"],
  ["wiki links, citations and footnote references", "See [[Gate valve]] and [Source: manual p. 4] and [^1].\n"],
  ["amounts written with dollar signs", "It costs $5 and $6 a piece.\n"],
  ["signs the editor escapes", "A_b, 2 * 3, a < b > c, [not a link] and #hash.\n"],
  ["escapes and entities", "Escaped \\$x\\$ and &amp;lt;b&amp;gt; stay text.\n"],
  ["an address the reader refuses as a link", "[x](javascript:alert(1))\n"],
  ["a long service note", serviceNote(1, 20_000)],
];

const OTHER: [string, string][] = [
  ["marks inside marks", "**bold *and italic***\n"],
  ["a link with a title", "[m](https://example.com \"Manual\")\n"],
  ["an autolink", "<https://example.com>\n"],
  ["an ordered list from 3", "3. third\n4. fourth\n"],
  ["an aligned table", "| Part | Torque |\n| --- | ---: |\n| Bolt | 12 Nm |\n"],
  ["an HTML block", "Before.\n\n<div>hello</div>\n\nAfter.\n"],
  ["a reference link", "See the [manual][m].\n\n[m]: https://example.com/m\n"],
  ["a math fence", "```math\nE = mc^2\n```\n"],
  ["escaped formulas", "Ratio $\\\\frac{a}{b}$ and $x\\_1$.\n"],
  ["inline code with blanks inside", "Run `  x  ` now.\n"],
  ["a picture in text", "See ![pump](pump.png) here.\n"],
  ["a picture whose address has blanks", "![pump](pictures/my pump.png)\n"],
  ["a hard line break", "First line  \nsecond line\n"],
  ["indented code", "Text.\n\n    indented code\n"],
  ["a display formula on lines of its own", "$$\nx\n$$ and text\n"],
  ["a heading in a list", "- # heading\n"],
  ["a code fence in a list", "- item\n\n  ```\n  code\n  ```\n"],
];

const takesTheFastPath = (text: string) => {
  const { body } = splitFrontMatter(text);
  return encodeImageBlanks(body) === body && plainlyHeld(readMarkdown(body));
};

describe("the loss check without the round trip", () => {
  it.each(PLAIN)("knows from its reading that %s loses nothing", (_, text) => {
    expect(takesTheFastPath(text)).toBe(true);
    const byTrip = lossByRoundTrip(text);
    expect(byTrip).toMatchObject({ lossy: false, lost: [] });
    const answer = richTextLoss(text);
    expect({ lossy: answer.lossy, lost: answer.lost, normalized: answer.normalized }).toEqual(byTrip);
  });

  it.each(OTHER)("leaves %s to the round trip, and answers as it does", (_, text) => {
    expect(takesTheFastPath(text)).toBe(false);
    expect(richTextLoss(text)).toEqual(lossByRoundTrip(text));
  });

  it("takes the fast path for a service note of the largest size that opens rich", () => {
    expect(takesTheFastPath(serviceNote(2, 120_000))).toBe(true);
    expect(lossByRoundTrip(serviceSection(3))).toMatchObject({ lossy: false, lost: [] });
  });
});
