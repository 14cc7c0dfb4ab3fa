// The script element by which a page on the house template loads MathJax 3
// when it is opened outside Zelt (Zelt's own views put the embedded copy in
// its place). The address is a deployment value; the default one is pinned by
// the digest of the installed package's file, so a CDN that served other code
// would have it refused by the browser.
declare const __ZELT_PAGE_MATHJAX_URL__: string;
declare const __ZELT_PAGE_MATHJAX_INTEGRITY__: string;

export const PAGE_MATHJAX_URL: string = typeof __ZELT_PAGE_MATHJAX_URL__ === "string" ? __ZELT_PAGE_MATHJAX_URL__ : "";
/** "sha384-…" for the default address; empty for another one. */
export const PAGE_MATHJAX_INTEGRITY: string =
  typeof __ZELT_PAGE_MATHJAX_INTEGRITY__ === "string" ? __ZELT_PAGE_MATHJAX_INTEGRITY__ : "";

const attribute = (value: string) => value.replace(/&/g, "&amp;").replace(/"/g, "&quot;");

/** The configuration: \( \) inline and $$ $$ display maths, never inside code, scripts or form fields. */
export const MATHJAX_CONFIG_SCRIPT = [
  "<script>",
  "window.MathJax = {",
  '  tex: { inlineMath: [["\\\\(", "\\\\)"]], displayMath: [["$$", "$$"]] },',
  '  options: { skipHtmlTags: ["script", "noscript", "style", "textarea", "pre"] }',
  "};",
  "</script>",
].join("\n");

export function mathJaxLoaderScript(address: string = PAGE_MATHJAX_URL, integrity: string = PAGE_MATHJAX_INTEGRITY): string {
  const pinned = integrity ? ` integrity="${attribute(integrity)}" crossorigin="anonymous"` : "";
  return `<script id="MathJax-script" async src="${attribute(address)}"${pinned}></script>`;
}
