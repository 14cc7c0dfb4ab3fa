import { describe, expect, it } from "vitest";

import { htmlOutline, markdownOutline, outlineLine } from "./outline";

describe("outlines", () => {
  it("give each HTML heading's level and the line its tag opens on, in the file's numbering", async () => {
    const html = ["<html><body>", "<h1>Top</h1>", "<p>x</p>", "<h4", ' class="deep">Deep <a href="#">link</a></h4>', "<h2>\n  Split\n  heading\n</h2>"].join("\n");
    expect((await htmlOutline(html)).map(outlineLine)).toEqual(["2:# Top", "4:#### Deep link", "6:## Split heading"]);
  });

  it("read Markdown headings outside fences, with closing hashes dropped, and not hash tags", () => {
    const md = ["# Title #", "#tag", "````md", "```", "# inside a longer fence", "````", "   ## Indented", "    # four spaces in: code, not a heading", "###### Six"].join("\n");
    expect(markdownOutline(md).map(outlineLine)).toEqual(["1:# Title", "7:## Indented", "9:###### Six"]);
  });
});
