import { describe, expect, it } from "vitest";

import { isWebMathJaxSrc, loadsWebMathJax, mathJaxConfigScript, replaceWebMathJax } from "../foundation/mathjax/localMathJax";
import { checkFileName } from "./checkFileName";
import { contrastMinimum, contrastRatio } from "./contrastRatio";
import { describeReport } from "./describeReport";
import { insertAfterDoctype } from "./insertAfterDoctype";
import { CHECK_PAGE_DIRECTIVES, CHECK_PAGE_POLICY } from "./policy";
import { emptyReport, readReport, type CheckReport } from "./report";

const NATIVE_NAME_RULE = /^check-[0-9a-fA-F]{1,16}\.html$/;

describe("checkFileName", () => {
  it.each([
    ["s", "a.html", "check-eb12beeb.html"],
    ["personal", "reports/index.html", "check-3309916d.html"],
    ["x", "\u{1F600}.html", "check-27499ffc.html"],
    ["org-1", "\u00dc.html", "check-a4a99623.html"],
  ])("%s / %s", (space, path, name) => {
    expect(checkFileName(space, path)).toBe(name);
    expect(checkFileName(space, path)).toBe(name);
  });

  it("always passes the native name rule with at most 8 hex digits", () => {
    for (let i = 0; i < 2000; i++) {
      const name = checkFileName(`space-${i}`, `p/${"x".repeat(i % 37)}${i}.html`);
      expect(name).toMatch(NATIVE_NAME_RULE);
      expect(name.length).toBeLessThanOrEqual("check-".length + 8 + ".html".length);
      expect(name).not.toMatch(/^check-0[0-9a-f]/);
    }
  });
});

describe("insertAfterDoctype", () => {
  const H = "<HEAD>";
  it.each([
    ["no doctype: at the start", "<html><p>x</p></html>", "<HEAD><html><p>x</p></html>"],
    ["a doctype", "<!DOCTYPE html>\n<html>", "<!DOCTYPE html><HEAD>\n<html>"],
    ["a comment, then a doctype", "<!-- hi --> \n<!doctype html><p>", "<!-- hi --> \n<!doctype html><HEAD><p>"],
    ["a BOM stays first", "\uFEFF<!doctype html><p>", "\uFEFF<!doctype html><HEAD><p>"],
    ["a BOM without doctype", "\uFEFF<p>x", "\uFEFF<HEAD><p>x"],
    ['"<!-->" is an empty comment', "<!--><!doctype html>x", "<!--><!doctype html><HEAD>x"],
    ['"<!--->" is an empty comment', "<!---><!DocType html>x", "<!---><!DocType html><HEAD>x"],
    ['"--!>" ends a comment', "<!-- a --!><!doctype html>x", "<!-- a --!><!doctype html><HEAD>x"],
    ["<?xml ?>, then a doctype", '<?xml version="1.0"?>\n<!DOCTYPE html>x', '<?xml version="1.0"?>\n<!DOCTYPE html><HEAD>x'],
    ["an unterminated comment: at the start", "<!-- never closed <!doctype html>", "<HEAD><!-- never closed <!doctype html>"],
    ["text before the doctype: at the start", "x<!doctype html>", "<HEAD>x<!doctype html>"],
    ["an unterminated doctype: at the start", "<!doctype html", "<HEAD><!doctype html"],
  ])("%s", (_, page, expected) => {
    expect(insertAfterDoctype(page, H)).toBe(expected);
  });
});

describe("contrastRatio", () => {
  it.each([
    ["#fff", "#fff", 1],
    ["#000", "#ffffff", 21],
    ["rgb(0, 0, 0)", "rgb(255,255,255)", 21],
    [" RGB(0 0 0) ", "#FFF", 21],
  ])("%s on %s", (fg, bg, ratio) => {
    expect(contrastRatio(fg, bg)).toBeCloseTo(ratio, 6);
  });

  it("reads short and long hex alike", () => {
    expect(contrastRatio("#fff", "#123")).toBe(contrastRatio("#ffffff", "#112233"));
  });

  it("blends a translucent foreground over the background", () => {
    const half = contrastRatio("rgba(0, 0, 0, 0.5)", "#fff")!;
    expect(half).toBeCloseTo(contrastRatio("rgb(127.5, 127.5, 127.5)", "#fff")!, 9);
    expect(contrastRatio("rgb(0 0 0 / 50%)", "#fff")).toBeCloseTo(half, 9);
    expect(contrastRatio("rgba(0,0,0,0)", "#fff")).toBeCloseTo(1, 9);
    // The background's own alpha is not looked at.
    expect(contrastRatio("#000", "rgba(255, 255, 255, 0.1)")).toBeCloseTo(21, 6);
  });

  it.each([["red", "#fff"], ["#ffff", "#fff"], ["#000", "hsl(0, 0%, 100%)"], ["rgb(1,2)", "#fff"], ["", ""]])(
    "%s on %s gives nothing",
    (fg, bg) => {
      expect(contrastRatio(fg, bg)).toBeUndefined();
    },
  );

  it.each([
    [18.66, 700, 3.5, true],
    [18, 400, 4.4, false],
    [18.66, 400, 3.5, false],
    [24, 400, 3.0, true],
    [23.9, 400, 4.5, true],
    [23.9, 400, 4.49, false],
  ])("%s px weight %s at %s passes: %s", (size, weight, ratio, passes) => {
    expect(ratio >= contrastMinimum(size, weight)).toBe(passes);
  });
});

describe("readReport", () => {
  it.each([[null], [undefined], [3], ["{}"], [[{ finished: true }]]])("%j gives nothing", (value) => {
    expect(readReport(value, 960)).toBeUndefined();
  });

  it("an empty object is a finished report at the given width", () => {
    expect(readReport({}, 800)).toEqual({ ...emptyReport(800), finished: true });
  });

  it("numbers become non-negative whole numbers, texts are cut and lists capped", () => {
    const many = (n: number, make: (i: number) => unknown) => Array.from({ length: n }, (_, i) => make(i));
    const sample = (i: number) => ({ text: "t".repeat(70), ratio: 1.25 + i, fg: "f".repeat(50), bg: null });
    const report = readReport(
      {
        finished: false,
        width: -5,
        scriptErrors: many(25, (i) => (i === 0 ? "e".repeat(400) : i)),
        maths: { rendered: 2.5, failed: Infinity, failures: many(9, () => "m".repeat(200)), rawTexLeft: "3" },
        overflow: { pageWidth: NaN, wider: many(8, (i) => ({ element: "<" + "d".repeat(100), width: 1234.6 + i })) },
        contrast: { light: { below: 7, samples: many(8, sample) }, dark: [] },
      },
      960,
    )!;
    expect(report.finished).toBe(true);
    expect(report.width).toBe(960);
    expect(report.scriptErrors).toHaveLength(20);
    expect(report.scriptErrors[0]).toHaveLength(300);
    expect(report.scriptErrors[1]).toBe("1");
    expect(report.maths).toMatchObject({ rendered: 3, failed: 0, rawTexLeft: 0 });
    expect(report.maths.failures).toHaveLength(6);
    expect(report.maths.failures[0]).toHaveLength(160);
    expect(report.overflow.pageWidth).toBe(960);
    expect(report.overflow.wider).toHaveLength(6);
    expect(report.overflow.wider[0]).toEqual({ element: "<" + "d".repeat(79), width: 1235 });
    expect(report.contrast.light.below).toBe(7);
    expect(report.contrast.light.samples).toHaveLength(6);
    expect(report.contrast.light.samples[0]).toEqual({ text: "t".repeat(60), ratio: 1.3, fg: "f".repeat(40), bg: "" });
    expect(report.contrast.light.samples[1].ratio).toBe(2.3);
    expect(report.contrast.dark).toEqual({ below: 0, samples: [] });
  });

  it("a ratio that is not a finite number is 0", () => {
    const r = readReport({ contrast: { dark: { below: 1, samples: [{ text: "x", ratio: "4.5" }] } } }, 960)!;
    expect(r.contrast.dark.samples[0]).toEqual({ text: "x", ratio: 0, fg: "", bg: "" });
  });
});

describe("describeReport", () => {
  const clean = (): CheckReport => ({ ...emptyReport(960), finished: true });

  it("a clean page, with and without formulas", () => {
    expect(describeReport("notes/a.html", clean())).toEqual({
      summary:
        "notes/a.html renders cleanly at 960 px: no script errors, nothing wider than the page, contrast fine in light and dark.",
      problems: 0,
    });
    const withMaths = clean();
    withMaths.maths.rendered = 4;
    expect(describeReport("a.html", withMaths).summary).toBe(
      "a.html renders cleanly at 960 px: no script errors, 4 formulas rendered. nothing wider than the page, contrast fine in light and dark.",
    );
  });

  it("a page that did not finish", () => {
    expect(describeReport("a.html", emptyReport(960))).toEqual({
      summary:
        "a.html did not finish loading and typesetting within 20 s: a script may hang or loop. Check its scripts.",
      problems: 1,
    });
  });

  it.each<[string, (r: CheckReport) => void, string, number]>([
    [
      "script errors, the withheld one rendered",
      (r) => (r.scriptErrors = ["x is not defined (line 3)", "Script error."]),
      'Script errors (2): "x is not defined (line 3)"; "a script failed and the browser withheld its message (a script loaded from another file, or a page over 1.4 MB)"',
      2,
    ],
    [
      "one formula failed",
      (r) => (r.maths = { rendered: 1, failed: 1, failures: ["undefined command \\foo"], rawTexLeft: 0 }),
      'Maths: 1 formula failed: "undefined command \\foo"',
      1,
    ],
    [
      "formulas failed without texts, and raw TeX",
      (r) => (r.maths = { rendered: 0, failed: 2, failures: [], rawTexLeft: 1 }),
      "Maths: 2 formulas failed; 1 place left as raw TeX (unbalanced delimiters, maths inside a tag MathJax skips, or inline maths in single dollars, which these pages write as \\( \\))",
      3,
    ],
    [
      "raw TeX in two places",
      (r) => (r.maths.rawTexLeft = 2),
      "Maths: 2 places left as raw TeX (unbalanced delimiters, maths inside a tag MathJax skips, or inline maths in single dollars, which these pages write as \\( \\))",
      2,
    ],
    [
      "wider than the page",
      (r) =>
        (r.overflow = {
          pageWidth: 2008,
          wider: [
            { element: "<table>", width: 2008 },
            { element: '<div class="wide">', width: 1200 },
          ],
        }),
      'Wider than the page (960 px; the page scrolls to 2008 px): <table> to 2008 px; <div class="wide"> to 1200 px',
      2,
    ],
    [
      "low contrast in one place",
      (r) => (r.contrast.dark = { below: 1, samples: [{ text: "Hi", ratio: 1, fg: "rgb(0, 0, 0)", bg: "rgb(0, 0, 0)" }] }),
      'Low contrast in the dark theme (1 place): "Hi" 1:1 (rgb(0, 0, 0) on rgb(0, 0, 0))',
      1,
    ],
  ])("%s", (_, change, line, problems) => {
    const r = clean();
    change(r);
    expect(describeReport("a.html", r)).toEqual({ summary: line, problems });
  });

  it("every problem on its own line, light before dark", () => {
    const r = clean();
    r.scriptErrors = ["boom"];
    r.contrast.light = { below: 3, samples: [{ text: "a", ratio: 1.2, fg: "#eee", bg: "#fff" }] };
    r.contrast.dark = { below: 2, samples: [] };
    expect(describeReport("a.html", r)).toEqual({
      summary: 'Script errors (1): "boom"\nLow contrast in the light theme (3 places): "a" 1.2:1 (#eee on #fff)\nLow contrast in the dark theme (2 places): ',
      problems: 6,
    });
  });
});

describe("the page policy", () => {
  it("has its twelve directives in order", () => {
    expect(CHECK_PAGE_DIRECTIVES.map((d) => d.split(" ")[0])).toEqual([
      "default-src",
      "script-src",
      "style-src",
      "font-src",
      "img-src",
      "media-src",
      "worker-src",
      "connect-src",
      "frame-src",
      "object-src",
      "base-uri",
      "form-action",
    ]);
    expect(CHECK_PAGE_POLICY.split("; ")).toEqual(CHECK_PAGE_DIRECTIVES);
    expect(CHECK_PAGE_DIRECTIVES[0]).toBe("default-src 'none'");
    expect(CHECK_PAGE_DIRECTIVES[1].startsWith("script-src 'unsafe-inline' 'unsafe-eval' asset: http://asset.localhost https://")).toBe(true);
    expect(CHECK_PAGE_DIRECTIVES[4]).toBe("img-src asset: http://asset.localhost data: blob:");
    expect(CHECK_PAGE_DIRECTIVES[5]).toBe("media-src asset: http://asset.localhost data: blob:");
    expect(CHECK_PAGE_DIRECTIVES.slice(6)).toEqual([
      "worker-src blob:",
      "connect-src 'none'",
      "frame-src 'none'",
      "object-src 'none'",
      "base-uri 'none'",
      "form-action 'none'",
    ]);
  });
});

describe("the web MathJax rule", () => {
  it.each([
    ["https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js", true],
    ["http://cdn.example/mathjax/3.2.2/es5/tex-svg.js?config=x", true],
    ["https://cdnjs.cloudflare.com/ajax/libs/mathjax/3.2.2/es5/tex-chtml.min.js", true],
    ["https://cdn.jsdelivr.net/npm/MathJax@3/es5/tex-svg-full.js", true],
    ["https://cdn.jsdelivr.net/npm/mathjax@3/es5/mml-chtml.js", false],
    ["https://cdn.jsdelivr.net/npm/mathjax@3/tex-mml-chtml.js", false],
    ["https://cdn.jsdelivr.net/npm/katex/es5/tex.js", false],
    ["asset://localhost/mathjax/es5/tex-svg.js", false],
    ["https://x/mathjax/es5/tex-svg.jsx", false],
    ["mathjax/es5/tex-svg.js", false],
  ])("%s: %s", (src, web) => {
    expect(isWebMathJaxSrc(src)).toBe(web);
  });

  it("replaces every such element by the configuration and the ending", () => {
    const page =
      '<head><script id="MathJax-script" async src="https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js"></script>' +
      "<script src='https://cdn.jsdelivr.net/npm/other.js'></script>" +
      '<SCRIPT src=https://x.org/mathjax/es5/tex-svg.js></SCRIPT></head>';
    expect(loadsWebMathJax(page)).toBe(true);
    const out = replaceWebMathJax(page, "<END>", "zelt-app://localhost/assets");
    const config = mathJaxConfigScript("zelt-app://localhost/assets");
    expect(out).toBe(
      `<head>${config}<END><script src='https://cdn.jsdelivr.net/npm/other.js'></script>${config}<END></head>`,
    );
    expect(config).toContain('M.loader.paths.mathjax = "zelt-app://localhost/assets"');
    expect(config).toContain('"[-]": ["textmacros", "noerrors"]');
    expect(config).not.toMatch(/https?:/);
    expect(loadsWebMathJax("<script src='https://cdn.jsdelivr.net/npm/other.js'></script>")).toBe(false);
  });
});
