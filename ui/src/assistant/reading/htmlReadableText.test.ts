// An HTML page read as its text: what a reader sees, in order, without the
// page's styles and scripts.
import { describe, expect, it } from "vitest";

import { htmlReadableText } from "./htmlReadableText";

describe("an HTML page as readable text", () => {
  it("keeps the title, headings, lists, tables, image texts and preformatted lines", async () => {
    const page = `<!doctype html><html><head><title> Drift   report </title><style>p{}</style><script>alert(1)</script></head>
      <body><h2>Find<b>ings</b></h2><p>The   stage was
      warm.<br>Lens fine.</p><ul><li>one</li><li>two <i>parts</i></li></ul>
      <table><tr><th>Lot</th><th>Wafers</th></tr><tr><td>L7</td><td> 25 </td></tr></table>
      <img alt="stage plot"><pre>  x = 1
  y = 2</pre><svg><text>hidden</text></svg><noscript>no</noscript></body></html>`;
    expect(await htmlReadableText(page)).toEqual({
      title: "Drift report",
      text: [
        "Title: Drift report",
        "## Findings",
        "The stage was warm.",
        "Lens fine.",
        "- one",
        "- two parts",
        "| Lot | Wafers |",
        "| L7 | 25 |",
        "[image: stage plot]",
        "  x = 1",
        "  y = 2",
      ].join("\n"),
    });
  });
});

describe("the readable text's rules", () => {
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
  ])("%s", async (_name, body, text) => {
    expect(await htmlReadableText(`<!doctype html><html><head><meta charset="utf-8"></head><body>${body}</body></html>`)).toEqual({ title: "", text });
  });
});
