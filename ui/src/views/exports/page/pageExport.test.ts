// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { LOCAL_MATHJAX_BUNDLE_URL, localMathJaxFolder, mathJaxConfigScript } from "../../../foundation/mathjax/localMathJax";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { clearToasts, toastTexts } from "../../spaces/testing/recordedToasts";
import { EXPORT_TEXTS as T } from "../exportTexts";
import { exportPagePdf, pageExportName, savePageCopy } from "./exportPage";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

// A bundle with the one sequence that would end its script element early.
const BUNDLE = 'window.MathJax = window.MathJax || {}; var s = "</script>"; var t = "</SCRIPT >";';
const INLINED = '<script>window.MathJax = window.MathJax || {}; var s = "<\\/script>"; var t = "<\\/SCRIPT >";</script>';

let bridge: FakeBridge;
let saveAnswer: string | null;

beforeEach(() => {
  clearToasts();
  saveAnswer = "/home/me/out/page.pdf";
  bridge = installFakeBridge()
    .on("plugin:dialog|save", () => saveAnswer)
    .on("export_write_file", () => null)
    .on("export_pdf_native", () => null);
  vi.stubGlobal("fetch", vi.fn(async () => new Response(BUNDLE, { status: 200 })));
});

afterEach(() => {
  uninstallFakeBridge();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const printedHtml = () => (bridge.callsOf("export_pdf_native")[0].args as { args: { html: string; path: string } }).args.html;

async function exportedPdf(text: string): Promise<string> {
  expect(await exportPagePdf({ path: "reports/pump.html", text })).toBe("exported");
  return printedHtml();
}

const page = (head: string) => `<!doctype html><html><head>${head}</head><body><p>$$x^2$$</p></body></html>`;

describe("Export PDF", () => {
  it.each([
    "https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js",
    "http://cdn.example.org/mathjax/3.2.2/es5/tex-svg.js",
    "https://cdnjs.cloudflare.com/ajax/libs/mathjax/3.2.2/es5/tex-chtml.min.js?config=TeX-AMS",
    "http://cdn.example.org/MathJax/es5/tex-svg-full.js?v=3",
  ])("the web bundle %s becomes our configuration followed by the inlined bundle", async (src) => {
    const html = await exportedPdf(page(`<script id="MathJax-script" async src="${src}"></script>`));
    expect(html).toBe(page(mathJaxConfigScript(localMathJaxFolder()) + INLINED));
    expect(vi.mocked(fetch).mock.calls.map((c) => c[0])).toEqual([LOCAL_MATHJAX_BUNDLE_URL]);
  });

  it("replaces every web bundle and leaves the page's other scripts as they are", async () => {
    const others =
      "<script>window.MathJax = { tex: { inlineMath: [['$', '$']] } };</script>" +
      "<script src='https://cdn.jsdelivr.net/npm/chart.js'></script>" +
      "<script src=\"plots.js\"></script>";
    const text = page(
      others +
        '<script src="https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-svg.js"></script>' +
        "<SCRIPT SRC=https://unpkg.com/mathjax@3.2.2/es5/tex-chtml.js></SCRIPT>",
    );
    const config = mathJaxConfigScript(localMathJaxFolder());
    expect(await exportedPdf(text)).toBe(page(others + config + INLINED + config + INLINED));
  });

  it("the exported page names no web address for MathJax, the loader's path included", async () => {
    const html = await exportedPdf(page('<script async src="https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js"></script>'));
    const config = html.slice(html.indexOf("<script>"), html.indexOf("</script>") + 9);
    // The loader's path is the application's own copy, at the window's origin
    // (in the application "zelt-app://localhost"; here the test page's).
    expect(config).toContain(JSON.stringify(localMathJaxFolder()));
    expect(localMathJaxFolder().startsWith(`${window.location.origin}/`)).toBe(true);
    expect(html.split(window.location.origin).join("")).not.toMatch(/https?:/i);
  });

  it("a page without MathJax from the web is exported unchanged, and the bundle is not read", async () => {
    const text = page("<script src='https://cdn.jsdelivr.net/npm/chart.js'></script><script>var mathjax = 1;</script>");
    expect(await exportedPdf(text)).toBe(text);
    expect(fetch).not.toHaveBeenCalled();
  });

  it("with the bundle unreadable the page keeps its web address, and the log says so", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    vi.stubGlobal("fetch", vi.fn(async () => new Response("", { status: 404 })));
    const text = page('<script async src="https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js"></script>');
    expect(await exportedPdf(text)).toBe(text);
    expect(warn.mock.calls).toEqual([[T.mathJaxUnavailable, "MathJax bundle missing (404)"]]);
    expect(toastTexts()).toEqual(["Exported"]);
  });

  it("suggests {name}.pdf with the PDF filter, writes through the native command alone, and says Exported", async () => {
    await exportedPdf(page(""));
    expect(bridge.calls.map((c) => [c.cmd, c.args])).toEqual([
      ["plugin:dialog|save", { options: { defaultPath: "pump.pdf", filters: [{ name: "PDF", extensions: ["pdf"] }] } }],
      ["export_pdf_native", { args: { html: page(""), path: "/home/me/out/page.pdf" } }],
    ]);
    expect(toastTexts()).toEqual(["Exported"]);
  });

  it("a failing render shows Export failed with its sentence", async () => {
    bridge.on("export_pdf_native", () => {
      throw "PDF generation returned no data";
    });
    expect(await exportPagePdf({ path: "reports/pump.html", text: page("") })).toBe("failed");
    expect(toastTexts()).toEqual(["Export failed: PDF generation returned no data"]);
  });

  it("cancelling the dialog reads and writes nothing", async () => {
    saveAnswer = null;
    const text = page('<script src="https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js"></script>');
    expect(await exportPagePdf({ path: "reports/pump.html", text })).toBe("cancelled");
    expect(bridge.calls.map((c) => c.cmd)).toEqual(["plugin:dialog|save"]);
    expect(fetch).not.toHaveBeenCalled();
    expect(toastTexts()).toEqual([]);
  });
});

describe("Save a copy", () => {
  it("saves the page's text as it is, MathJax from the web included", async () => {
    saveAnswer = "/home/me/out/pump.html";
    const text = page('<script src="https://cdn.jsdelivr.net/npm/mathjax@3/es5/tex-mml-chtml.js"></script>');
    expect(await savePageCopy({ path: "reports/pump.html", text })).toBe("exported");
    expect(bridge.calls.map((c) => [c.cmd, c.args])).toEqual([
      ["plugin:dialog|save", { options: { defaultPath: "pump.html", filters: [{ name: "HTML", extensions: ["html"] }] } }],
      ["export_write_file", { args: { path: "/home/me/out/pump.html", contents: text } }],
    ]);
    expect(fetch).not.toHaveBeenCalled();
    expect(toastTexts()).toEqual(["Exported"]);
  });

  it("a failing write shows Export failed with its sentence", async () => {
    bridge.on("export_write_file", () => {
      throw "IO error: No space left on device (os error 28)";
    });
    expect(await savePageCopy({ path: "reports/pump.html", text: "x" })).toBe("failed");
    expect(toastTexts()).toEqual(["Export failed: IO error: No space left on device (os error 28)"]);
  });
});

describe("the page's name", () => {
  it.each([
    ["reports/pump.html", "pump"],
    ["Pump Report.HTM", "Pump Report"],
    ["a/b/page.v2.html", "page.v2"],
    ["notes/readme.html.txt", "readme.html.txt"],
  ])("%s → %s", (path, name) => {
    expect(pageExportName(path)).toBe(name);
  });
});
