// The page a preview frame shows, built from a workspace page: its file name
// and query, the head addition and where it goes, the policy with web loading
// off, the local MathJax in place of the web's, and the scripts at its end.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { LOCAL_MATHJAX_BUNDLE_URL } from "../../../foundation/mathjax/localMathJax";
import { forgetStagedMathJax } from "../../../foundation/mathjax/stageMathJax";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge, type RecordedCall } from "../../../foundation/native/fakeBridge";
import { headAddition, headInsertionPoint, insertHeadAddition } from "./headAddition";
import { MATHJAX_UNAVAILABLE, previewPage } from "./previewPage";
import { previewFileName, previewHash, previewQuery, writePreviewFile } from "./previewFile";
import { PREVIEW_POLICY, previewPolicy } from "./previewPolicy";

const LIGHT = { dark: false, border: "#d5d8dc", muted: "#5f6b73" };
const ABSOLUTE = "/data/workspace/sp/reports/run 7/page.html";
const BUNDLE = "window.MathJax = window.MathJax || {};";
const STAGED = "asset://localhost/" + encodeURIComponent("/data/html-preview/mathjax-3.2.2-tex-svg-full.js");

let bridge: FakeBridge;
const pathOf = (call: RecordedCall) => decodeURIComponent((call.options?.headers as Record<string, string>)["Zelt-Path"]);

beforeEach(() => {
  forgetStagedMathJax();
  bridge = installFakeBridge()
    .on("plugin:path|resolve_directory", () => "/data")
    .on("plugin:path|join", (a: { paths: string[] }) => a.paths.join("/"))
    .on("plugin:fs|mkdir", () => null)
    .on("plugin:fs|read_text_file", () => {
      throw "failed to open file";
    })
    .on("plugin:fs|write_text_file", () => null);
  vi.stubGlobal("fetch", vi.fn(async () => new Response(BUNDLE, { status: 200 })));
});

afterEach(() => {
  uninstallFakeBridge();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("the preview file", () => {
  // By hand: h = 5381; "a": 5381 × 33 = 177573 = 0x2b5a5, XOR 0x61 = 0x2b5c4 (177604).
  // "ba.html" ends at 0x87bfd615, above 2^31: XOR 3 = 0x87bfd616 = 2277496342, as a
  // signed number 2277496342 − 2^32 = −2017470954, "-xd5eju" in base 36.
  it.each([
    ["", 5381, "1505.html"],
    ["a", 177604, "2b5c4.html"],
    ["ba.html", 2277496341, "87bfd615.html"],
  ])("the path %j hashes to %i, file %s", (path, hash, file) => {
    expect(previewHash(path)).toBe(hash);
    expect(previewFileName(path)).toBe(file);
  });

  it.each([
    // 10 is "a"; 177604 XOR 10 = 177614 = 3·36³ + 29·36² + 1·36 + 26 → "3t1q".
    ["a", "x".repeat(10), "?v=a3t1q"],
    ["ba.html", "abc", "?v=3-xd5eju"],
  ])("the page of %j with %j is loaded with %s", (path, page, query) => {
    expect(previewQuery(path, page)).toBe(query);
  });

  it("is written under html-preview and addressed through the asset protocol with its query", async () => {
    const address = await writePreviewFile("a", "x".repeat(10));
    const write = bridge.callsOf("plugin:fs|write_text_file")[0];
    expect(pathOf(write)).toBe("/data/html-preview/2b5c4.html");
    expect(new TextDecoder().decode(write.raw as Uint8Array)).toBe("x".repeat(10));
    expect(bridge.callsOf("plugin:fs|mkdir")[0].args).toMatchObject({ path: "/data/html-preview" });
    expect(address).toBe("asset://localhost/%2Fdata%2Fhtml-preview%2F2b5c4.html?v=a3t1q");
  });
});

describe("the head addition", () => {
  const A = "<ADD>";
  it.each([
    ["a byte order mark and blanks", "\uFEFF \n<p>x</p>", "\uFEFF \n<ADD><p>x</p>"],
    ["a comment", "<!-- made by hand --><html>", "<!-- made by hand --><ADD><html>"],
    ["the short comment <!-->", "<!--><p>x</p>", "<!--><ADD><p>x</p>"],
    ["the short comment <!--->", "<!---><p>x</p>", "<!---><ADD><p>x</p>"],
    ["a comment closed by --!>", "<!-- a --!><p>x</p>", "<!-- a --!><ADD><p>x</p>"],
    ["a doctype", "<!-- c -->\n<!DOCTYPE html><html><head></head>", "<!-- c -->\n<!DOCTYPE html><ADD><html><head></head>"],
    ["a processing instruction", '<?xml version="1.0"?><html>', '<?xml version="1.0"?><ADD><html>'],
    ["an unclosed comment", "<!-- never closed <html><head>", "<ADD><!-- never closed <html><head>"],
    ["no head tag", "<p>only a paragraph</p>", "<ADD><p>only a paragraph</p>"],
  ])("with a policy, before the first real content: %s", (_case, page, expected) => {
    expect(insertHeadAddition(page, A, true)).toBe(expected);
  });

  it.each([
    ["after the opening head tag", '<!doctype html><html lang="en"><head data-x="1"><title>t</title>', '<!doctype html><html lang="en"><head data-x="1"><ADD><title>t</title>'],
    ["a header element is not the head", "<!doctype html><html><body><header>h</header>", "<!doctype html><html><ADD><body><header>h</header>"],
    ["else after the opening html tag", "<!doctype html><HTML><body>b</body>", "<!doctype html><HTML><ADD><body>b</body>"],
    ["else after the doctype", "<!doctype html><p>x</p>", "<!doctype html><ADD><p>x</p>"],
    ["else at the very start", "<p>x</p>", "<ADD><p>x</p>"],
  ])("without a policy, %s", (_case, page, expected) => {
    expect(insertHeadAddition(page, A, false)).toBe(expected);
  });

  it("holds the character set, the base and the policy, in that order, and only the first two without a policy", () => {
    expect(headAddition("asset://localhost/data/a%20b/", null)).toBe('<meta charset="utf-8"><base href="asset://localhost/data/a%20b/">');
    expect(headAddition("asset://localhost/x/", "default-src 'none'")).toBe(
      '<meta charset="utf-8"><base href="asset://localhost/x/"><meta http-equiv="Content-Security-Policy" content="default-src \'none\'">',
    );
    expect(headInsertionPoint("\uFEFF<!-- open", true)).toBe(1);
  });
});

describe("the policy", () => {
  it("is the strict policy with web loading off, and none with it on (as built)", () => {
    expect(previewPolicy(false)).toBe(
      "default-src 'none'; script-src 'unsafe-inline' 'unsafe-eval' asset: http://asset.localhost; " +
        "style-src 'unsafe-inline' asset: http://asset.localhost; font-src asset: http://asset.localhost data:; " +
        "img-src asset: http://asset.localhost data: blob:; media-src asset: http://asset.localhost data: blob:; " +
        "worker-src blob:; connect-src 'none'; frame-src 'none'; object-src 'none'; base-uri 'none'; form-action 'none'",
    );
    expect(previewPolicy(true)).toBeNull();
    expect(previewPolicy()).toBeNull();
    expect(PREVIEW_POLICY).toBe(previewPolicy(false));
  });

  it("comes before anything of the page when web loading is off", async () => {
    const page = await previewPage({ text: "<!doctype html><script src='x.js'></script>", absolute: ABSOLUTE, colours: LIGHT, webLoading: false });
    expect(page.startsWith('<!doctype html><meta charset="utf-8"><base href="asset://localhost/data/workspace/sp/reports/run%207/">')).toBe(true);
    expect(page.indexOf("Content-Security-Policy")).toBeLessThan(page.indexOf("x.js"));
  });
});

describe("MathJax in a preview", () => {
  const CDN_PAGE =
    '<!doctype html><html><head><script id="MathJax-script" async src="https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js?config=x"></script>' +
    "</head><body><p>$$x^2$$</p></body></html>";

  it("replaces the web bundle by our configuration, whose loader path names no web address, and the local copy's asset address", async () => {
    const page = await previewPage({ text: CDN_PAGE, absolute: ABSOLUTE, colours: LIGHT });
    expect(page).not.toContain("cdn.jsdelivr.net");
    expect(page).toContain(`M.loader.paths.mathjax = "asset://localhost/data/html-preview";`);
    const loader = /M\.loader\.paths\.mathjax = "([^"]*)"/.exec(page)![1];
    expect(loader).not.toMatch(/^https?:/);
    expect(page).toContain(`<script async src="${STAGED}"></script>`);
    expect(page.indexOf("M.loader")).toBeLessThan(page.indexOf(STAGED));
    expect(page).toContain("<p>$$x^2$$</p>");
    expect(fetch).toHaveBeenCalledWith(LOCAL_MATHJAX_BUNDLE_URL);
  });

  it("leaves a page without web MathJax as it is, and a page whose local copy cannot be made keeps its web address", async () => {
    const plain = await previewPage({ text: "<p>no maths</p>", absolute: ABSOLUTE, colours: LIGHT });
    expect(plain).not.toContain("MathJax");
    expect(fetch).not.toHaveBeenCalled();

    vi.stubGlobal("fetch", vi.fn(async () => new Response("", { status: 404 })));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const kept = await previewPage({ text: CDN_PAGE, absolute: ABSOLUTE, colours: LIGHT });
    expect(kept).toContain("https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js?config=x");
    expect(warn.mock.calls[0][0]).toBe(MATHJAX_UNAVAILABLE);
    expect(warn.mock.calls[0].join(" ")).toContain("MathJax bundle missing (404)");
  });
});

describe("the page's ending", () => {
  it("appends the theme and link script, the scroll-bar style and the zoom-key script after the page", async () => {
    const page = await previewPage({ text: "<p>x</p>", absolute: ABSOLUTE, colours: { dark: true, border: "#33383e", muted: "url(javascript:x)" } });
    const ending = page.slice(page.indexOf("<p>x</p>") + "<p>x</p>".length);
    const theme = ending.indexOf('setTheme(true)');
    const style = ending.indexOf("<style>");
    const zoom = ending.indexOf('"zelt-zoom"');
    expect(theme).toBeGreaterThan(0);
    expect(style).toBeGreaterThan(theme);
    expect(zoom).toBeGreaterThan(style);
    expect(ending).toContain("width: 4px;");
    expect(ending).toContain("::-webkit-scrollbar-thumb { background: #33383e;");
    // A colour that is not one falls back.
    expect(ending).toContain("::-webkit-scrollbar-thumb:hover { background: #8a8a8a; }");
    expect(ending).toContain('"zelt-open-link"');
    expect(ending).toContain('"zelt-open-path"');
  });
});
