// Pages written for the web load MathJax 3's TeX bundle from a public CDN. The
// application carries its own copy of MathJax 3.2.2 (its TeX-to-SVG bundle),
// so such pages are shown, checked and exported with it: no downloaded code
// runs unchecked, and maths works offline. One rule finds the web bundle's
// script elements; one replacement puts our configuration in their place,
// followed by how the caller loads the local bundle.
import bundleAddress from "mathjax/es5/tex-svg-full.js?url";

export const MATHJAX_VERSION = "3.2.2";
/** The embedded bundle's address among the front end's assets. */
export const LOCAL_MATHJAX_BUNDLE_URL: string = bundleAddress;

/** Whether a script's src is MathJax 3's TeX bundle on the web: http(s), "mathjax" in it, es5/tex….js, an optional query. */
export function isWebMathJaxSrc(src: string): boolean {
  let url: URL;
  try {
    url = new URL(src.trim());
  } catch {
    return false;
  }
  if (url.protocol !== "http:" && url.protocol !== "https:") return false;
  if (url.hash) return false;
  if (!url.href.toLowerCase().includes("mathjax")) return false;
  const segments = url.pathname.split("/");
  const file = segments[segments.length - 1] ?? "";
  const folder = segments[segments.length - 2] ?? "";
  return folder === "es5" && file.startsWith("tex") && file.endsWith(".js");
}

// A whole script element with a src attribute, its (empty) body and end tag.
const SCRIPT_ELEMENT = /<script\b([^>]*)>[\s\S]*?<\/script\s*>/gi;
const SRC_ATTRIBUTE = /\bsrc\s*=\s*(?:"([^"]*)"|'([^']*)'|([^\s"'>]+))/i;

function srcOf(attributes: string): string | null {
  const m = SRC_ATTRIBUTE.exec(attributes);
  return m ? (m[1] ?? m[2] ?? m[3] ?? "") : null;
}

/** Whether the page loads MathJax 3's TeX bundle from the web. */
export function loadsWebMathJax(html: string): boolean {
  for (const m of html.matchAll(SCRIPT_ELEMENT)) {
    const src = srcOf(m[1]);
    if (src !== null && isWebMathJaxSrc(src)) return true;
  }
  return false;
}

/**
 * The configuration that runs in place of the web bundle: it keeps the page's
 * own settings, points the loader's "mathjax" path at our copy unless the page
 * set one, and unless the page chose its TeX packages drops "textmacros" and
 * "noerrors", so that a formula's error shows as an error.
 */
export function mathJaxConfigScript(loaderPath: string): string {
  const path = JSON.stringify(loaderPath).replace(/</g, "\\u003c");
  return (
    "<script>(function () {" +
    "var M = window.MathJax = window.MathJax || {};" +
    "M.loader = M.loader || {}; M.loader.paths = M.loader.paths || {};" +
    `if (!M.loader.paths.mathjax) M.loader.paths.mathjax = ${path};` +
    "M.tex = M.tex || {};" +
    'if (!M.tex.packages) M.tex.packages = { "[-]": ["textmacros", "noerrors"] };' +
    "})();</script>"
  );
}

/** The folder of the embedded bundle, as an absolute address. */
export function localMathJaxFolder(base: string = globalThis.location?.href ?? "zelt-app://localhost/"): string {
  return new URL(".", new URL(LOCAL_MATHJAX_BUNDLE_URL, base)).href.replace(/\/$/, "");
}

/**
 * Every web bundle element replaced by our configuration followed by
 * `ending`: the caller's way to load the local bundle (an async script with
 * its asset address; the whole bundle inlined for a self-contained export).
 */
export function replaceWebMathJax(html: string, ending: string, loaderPath: string = localMathJaxFolder()): string {
  const config = mathJaxConfigScript(loaderPath);
  return html.replace(SCRIPT_ELEMENT, (element: string, attributes: string) => {
    const src = srcOf(attributes);
    return src !== null && isWebMathJaxSrc(src) ? config + ending : element;
  });
}

/** The ending that loads the bundle from an address, without blocking the page. */
export const asyncBundleScript = (address: string) => `<script async src="${address.replace(/"/g, "&quot;")}"></script>`;

/**
 * The ending that carries the bundle itself; "</script" inside it (any case)
 * cannot close the element. "<\/" reads as "</" in the script's strings and
 * patterns, so each keeps its own case.
 */
export const inlineBundleScript = (bundle: string) => `<script>${bundle.replace(/<\/(script)/gi, "<\\/$1")}</script>`;
