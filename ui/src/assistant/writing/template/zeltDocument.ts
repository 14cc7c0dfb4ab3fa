// The "zelt-document" page template: a complete HTML page around the model's
// body, with the MathJax configuration and script and the house stylesheet.
// Its fixed opening and closing parts around the body also let a later append
// find the inside of the page.
import { HOUSE_STYLESHEET } from "./houseStylesheet";
import { MATHJAX_CONFIG_SCRIPT, mathJaxLoaderScript } from "./pageMathJax";

export const ZELT_DOCUMENT = "zelt-document";

/** Where the body begins: the last thing before the content. */
export const PAGE_OPENING = '<body>\n<div class="page">\n';
/** What follows the content, to the end of the file. */
export const PAGE_CLOSING = "\n</div>\n</body>\n</html>\n";

export const escapeHtml = (text: string): string =>
  text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;");

/** The page's title: the given one, else "Document". */
const titleOf = (title: string | null | undefined): string => (title && title.trim() !== "" ? title.trim() : "Document");

export function zeltDocumentPage(content: string, title?: string | null): string {
  return [
    "<!doctype html>",
    '<html lang="en">',
    "<head>",
    '<meta charset="utf-8">',
    '<meta name="viewport" content="width=device-width, initial-scale=1">',
    '<meta name="color-scheme" content="light dark">',
    `<title>${escapeHtml(titleOf(title))}</title>`,
    MATHJAX_CONFIG_SCRIPT,
    mathJaxLoaderScript(),
    `<style>\n${HOUSE_STYLESHEET}\n</style>`,
    "</head>",
    PAGE_OPENING + content.replace(/\s+$/, "") + PAGE_CLOSING,
  ].join("\n");
}

/** The title a page gets by default: its file name without .htm or .html. */
export const defaultPageTitle = (fileName: string): string => fileName.replace(/\.html?$/i, "");

/** Whether the text is a page made from the template: it contains the opening and ends with the closing part. */
export function isTemplatePage(text: string): boolean {
  return text.includes(PAGE_OPENING) && text.replace(/\s+$/, "").endsWith(PAGE_CLOSING.trimEnd());
}

/** The page with `addition` inside it, on a new line after what it held, trailing white space removed. */
export function appendInsidePage(page: string, addition: string): string {
  const end = page.replace(/\s+$/, "").length - PAGE_CLOSING.trimEnd().length;
  return page.slice(0, end).replace(/\s+$/, "") + "\n" + addition.replace(/\s+$/, "") + PAGE_CLOSING;
}

/** Whether content sent for the template carries its own page parts in its first 600 characters. */
export const hasPageTags = (content: string): boolean =>
  /<!doctype\b|<(html|head|body)(\s|>|\/)/i.test(content.slice(0, 600));
