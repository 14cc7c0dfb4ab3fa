// An HTML page read as its text: what a reader sees, in order, without the
// page's styles and scripts.
import { describe, expect, it } from "vitest";

import { htmlReadableText } from "./htmlReadableText";

describe("an HTML page as readable text", () => {
  it("keeps the title, headings, lists, tables, image texts and preformatted lines", () => {
    const page = `<!doctype html><html><head><title> Drift   report </title><style>p{}</style><script>alert(1)</script></head>
      <body><h2>Find<b>ings</b></h2><p>The   stage was
      warm.<br>Lens fine.</p><ul><li>one</li><li>two <i>parts</i></li></ul>
      <table><tr><th>Lot</th><th>Wafers</th></tr><tr><td>L7</td><td> 25 </td></tr></table>
      <img alt="stage plot"><pre>  x = 1
  y = 2</pre><svg><text>hidden</text></svg><noscript>no</noscript></body></html>`;
    expect(htmlReadableText(page)).toEqual({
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
