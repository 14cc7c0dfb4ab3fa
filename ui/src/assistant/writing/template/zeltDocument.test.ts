// The house page template: a whole page around the content, its title, its
// pinned MathJax script, its palette, and its parts found again by appends.
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";

import { describe, expect, it } from "vitest";

import { isWebMathJaxSrc, loadsWebMathJax, MATHJAX_VERSION } from "../../../foundation/mathjax/localMathJax";
import { PALETTE_DARK, PALETTE_LIGHT } from "./houseStylesheet";
import { mathJaxLoaderScript, PAGE_MATHJAX_INTEGRITY, PAGE_MATHJAX_URL } from "./pageMathJax";
import { appendInsidePage, isTemplatePage, zeltDocumentPage } from "./zeltDocument";

const scriptOf = (page: string) => /<script id="MathJax-script"[^>]*><\/script>/.exec(page)?.[0] ?? "";

describe("the zelt-document page", () => {
  it("is a whole page around the content, the title escaped", () => {
    const page = zeltDocumentPage("<p>Body</p>\n", 'Pump & "valve" <A>');
    expect(page.startsWith('<!doctype html>\n<html lang="en">\n<head>\n<meta charset="utf-8">')).toBe(true);
    expect(page).toContain('<meta name="viewport" content="width=device-width, initial-scale=1">');
    expect(page).toContain('<meta name="color-scheme" content="light dark">');
    expect(page).toContain("<title>Pump &amp; &quot;valve&quot; &lt;A&gt;</title>");
    expect(page).toContain('inlineMath: [["\\\\(", "\\\\)"]], displayMath: [["$$", "$$"]]');
    expect(page).toContain('skipHtmlTags: ["script", "noscript", "style", "textarea", "pre"]');
    expect(page.endsWith('<body>\n<div class="page">\n<p>Body</p>\n</div>\n</body>\n</html>\n')).toBe(true);
    expect(zeltDocumentPage("x", "  ")).toContain("<title>Document</title>");
    expect(zeltDocumentPage("x")).toContain("<title>Document</title>");
  });

  it("loads MathJax 3.2.2 from the CDN pinned by the SHA-384 of the installed package's file", () => {
    const script = scriptOf(zeltDocumentPage("x"));
    expect(PAGE_MATHJAX_URL).toBe(`https://cdn.jsdelivr.net/npm/mathjax@${MATHJAX_VERSION}/es5/tex-mml-chtml.js`);
    const file = createRequire(import.meta.url).resolve("mathjax/es5/tex-mml-chtml.js");
    const digest = `sha384-${createHash("sha384").update(readFileSync(file)).digest("base64")}`;
    expect(PAGE_MATHJAX_INTEGRITY).toBe(digest);
    expect(script).toBe(`<script id="MathJax-script" async src="${PAGE_MATHJAX_URL}" integrity="${digest}" crossorigin="anonymous"></script>`);
    // Zelt's own views find it and put the embedded copy in its place.
    expect(isWebMathJaxSrc(PAGE_MATHJAX_URL)).toBe(true);
    expect(loadsWebMathJax(zeltDocumentPage("x"))).toBe(true);
  });

  it("writes another configured address without a digest", () => {
    expect(mathJaxLoaderScript("https://mathjax.example/3/es5/tex-mml-chtml.js", "")).toBe(
      '<script id="MathJax-script" async src="https://mathjax.example/3/es5/tex-mml-chtml.js"></script>',
    );
  });

  it("carries the palette in light and dark, the dark one by the system unless data-theme says light", () => {
    const page = zeltDocumentPage("x");
    expect(Object.keys(PALETTE_LIGHT)).toEqual(Object.keys(PALETTE_DARK));
    expect(page).toContain(":root{--bg:#fbfbfb;--fig-bg:#fbfbfb;--fg:#232323;");
    expect(page).toContain('@media (prefers-color-scheme:dark){:root:not([data-theme="light"]){--bg:#262522;');
    expect(page).toContain(':root[data-theme="dark"]{--bg:#262522;');
    expect(page).toContain("--radius:8px");
    expect(page).toContain('--sans:"Geist",system-ui');
    expect(page).toContain('--mono:"Geist Mono",ui-monospace');
    for (const name of ["head", "caveat", "callout.danger", "two-col", "tw", "fig-wide", "plot", "equation", "reply", "btn", "mono", "fSock", "bxt", "arw"]) {
      expect(page, name).toContain(`.${name}`);
    }
  });

  it("is recognised by an append, which puts text inside it", () => {
    const page = zeltDocumentPage("<p>one</p>");
    expect(isTemplatePage(page)).toBe(true);
    expect(isTemplatePage(`${page}\n\n`)).toBe(true);
    expect(isTemplatePage("<!doctype html><body><p>own</p></body></html>\n")).toBe(false);
    expect(appendInsidePage(page, "<p>two</p>  \n")).toBe(zeltDocumentPage("<p>one</p>\n<p>two</p>"));
  });
});
