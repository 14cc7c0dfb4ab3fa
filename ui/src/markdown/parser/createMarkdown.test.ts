import type { Token } from "markdown-it";
import { describe, expect, it } from "vitest";

import { createMarkdown } from "./createMarkdown";

const views = createMarkdown({ html: false, linkify: true, maths: true, citations: false, indexLinks: true, renderedLinks: true });
const cited = createMarkdown({ html: false, linkify: true, maths: true, citations: true, indexLinks: true, renderedLinks: true });

const flat = (tokens: Token[]): Token[] => tokens.flatMap((t) => [t, ...flat(t.children ?? [])]);
const formulas = (text: string) =>
  flat(views.parse(text, {}))
    .filter((t) => t.type.startsWith("math_"))
    .map((t) => [t.type, t.content]);
const links = (md: typeof views, text: string) =>
  flat(md.parse(text, {}))
    .filter((t) => t.type === "link_open")
    .map((t) => t.attrGet("href"));

describe("the maths rule", () => {
  it.each([
    ["$x$", [["math_inline", "x"]]],
    ["$$x$$", [["math_display", "x"]]],
    ["$$\nx^2\n$$", [["math_block", "x^2"]]],
    ["```math\na+b\n```", [["math_block", "a+b"]]],
    ["It costs $5 and $6 today.", []],
    ["$ x$", []],
    ["$a\nb$", []],
    ["$x$5", []],
  ])("%j gives %j", (text, expected) => {
    expect(formulas(text)).toEqual(expected);
  });
});

describe("index links and citations", () => {
  it.each([
    ["See [[index:beam-column]] now.", ["indexarea:beam-column"]],
    ["See `[[index:beam-column]]` now.", []],
    ["Text\n\n```\n[[index:beam-column]]\n", []],
    ["[[index:Not_A_Slug]]", []],
  ])("%j links %j", (text, expected) => {
    expect(links(views, text)).toEqual(expected);
  });

  it("turn citations into links only when asked", () => {
    const text = "As said [Source:  Pump manual ] and `[Source: Code]`.";
    expect(links(views, text)).toEqual([]);
    expect(links(cited, text)).toEqual(["cite:Pump%20manual"]);
  });

  it("link bare names only with a scheme or www", () => {
    expect(links(views, "notes.md, www.example.org and https://a.example/x")).toEqual([
      "http://www.example.org",
      "https://a.example/x",
    ]);
  });

  it("read a text whose only address-like word is a bare name, linking nothing", () => {
    expect(links(views, "The notes folder holds seal.md.")).toEqual([]);
  });
});
