import { describe, expect, it } from "vitest";

import { htmlReadableText } from "./htmlReadableText";
import { htmlOutline, markdownOutline, outlineLine } from "./outline";

describe("an HTML page as readable text", () => {
  it.each([
    ["inline tags and white space collapse into one line", "<p>a <b>bold</b>\n   and <i>tilted</i>\ttext</p>", "a bold and tilted text"],
    ["a line break and every block end a line", "<div>one<br>two<section>three</section><dl><dt>term</dt><dd>meaning</dd></dl></div>", "one\ntwo\nthree\nterm\nmeaning"],
    ["details and summary are blocks", "<details><summary>More</summary>Hidden text</details>", "More\nHidden text"],
    [
      "scripts, styles, templates, drawings and noscript are left out",
      "<p>kept</p><script>bad()</script><style>p{}</style><template><p>t</p></template><svg><text>svg text</text></svg><noscript>ns</noscript>",
      "kept",
    ],
    ["a heading's number span stays apart from its title", '<h3><span class="n">2.1</span>Drift <em>budget</em></h3>', "### 2.1 Drift budget"],
    ["nested lists each give their items", "<ul><li>a<ul><li>a1</li></ul></li><li>b</li></ul>", "- a\n- a1\n- b"],
  ])("%s", (_name, body, text) => {
    expect(htmlReadableText(`<!doctype html><html><head><meta charset="utf-8"></head><body>${body}</body></html>`)).toEqual({ title: "", text });
  });
});

describe("outlines", () => {
  it("give each HTML heading's level and the line its tag opens on, in the file's numbering", () => {
    const html = ["<html><body>", "<h1>Top</h1>", "<p>x</p>", "<h4", ' class="deep">Deep <a href="#">link</a></h4>', "<h2>\n  Split\n  heading\n</h2>"].join("\n");
    expect(htmlOutline(html).map(outlineLine)).toEqual(["2:# Top", "4:#### Deep link", "6:## Split heading"]);
  });

  it("read Markdown headings outside fences, with closing hashes dropped, and not hash tags", () => {
    const md = ["# Title #", "#tag", "````md", "```", "# inside a longer fence", "````", "   ## Indented", "    # four spaces in: code, not a heading", "###### Six"].join("\n");
    expect(markdownOutline(md).map(outlineLine)).toEqual(["1:# Title", "7:## Indented", "9:###### Six"]);
  });
});
