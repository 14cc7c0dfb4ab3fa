// The one-line summary of a text file in the workspace map: an HTML page's
// title (else its first h1), a Markdown or text file's first heading (else
// its first line that is not a front-matter rule).
import { findElement, headingText, parseHtml } from "../htmlTree";
import { extensionOf } from "../toolArguments";

export const SUMMARY_CHARS = 120;
export const SUMMARY_EXTENSIONS = ["md", "markdown", "txt", "htm", "html"];
/** Larger files are not read for a summary. */
export const SUMMARY_MAX_BYTES = 400_000;

const collapsed = (text: string) => text.replace(/\s+/g, " ").trim();

async function htmlSummary(html: string): Promise<string> {
  const document = await parseHtml(html);
  const title = findElement(document, (e) => e.tagName === "title");
  const titleText = title ? collapsed(headingText(title)) : "";
  if (titleText) return titleText;
  const h1 = findElement(document, (e) => e.tagName === "h1");
  return h1 ? headingText(h1) : "";
}

function textSummary(text: string): string {
  const lines = text.split("\n");
  for (const line of lines) {
    const heading = /^\s{0,3}#{1,3}[ \t]+(.+?)(?:[ \t]+#+)?[ \t]*$/.exec(line);
    if (heading) return heading[1].trim();
  }
  for (const line of lines) {
    const trimmed = line.trim();
    if (trimmed !== "" && !trimmed.startsWith("---")) return trimmed;
  }
  return "";
}

export async function summaryOf(path: string, text: string): Promise<string> {
  const summary = ["htm", "html"].includes(extensionOf(path)) ? await htmlSummary(text) : textSummary(text);
  return collapsed(summary).slice(0, SUMMARY_CHARS);
}
