// A check of an HTML page of the workspace in the real browser engine: a copy
// with the measuring script goes into "html-preview", the native side opens it
// in a hidden window, and the page's own report comes back.
import { serializeByKey } from "../foundation/async/serializeByKey";
import { asyncBundleScript, loadsWebMathJax, replaceWebMathJax } from "../foundation/mathjax/localMathJax";
import {
  appDataDir,
  convertFolderSrc,
  errorText,
  joinPath,
  mkdir,
  renderCheckRun,
  writeTextFile,
} from "../foundation/native";
import { workspaceAbsolutePath, wsRead } from "../foundation/workspace";
import { checkFileName } from "./checkFileName";
import { collector } from "./collector";
import { insertAfterDoctype } from "./insertAfterDoctype";
import { CHECK_PAGE_POLICY } from "./policy";
import { emptyReport, readReport, type CheckReport } from "./report";
import { PREVIEW_FOLDER, stageMathJax } from "../foundation/mathjax/stageMathJax";

export const DEFAULT_CHECK_WIDTH = 960;
export const CHECK_TIMEOUT_MS = 20_000;
const WINDOW_KEY = "render-check-window";

const escapeAttribute = (text: string) => text.replace(/&/g, "&amp;").replace(/"/g, "&quot;");

export interface PageToCheck {
  text: string;
  /** The page's absolute path (from `workspaceAbsolutePath`). */
  absolute: string;
  space: string;
  path: string;
  width?: number;
}

/** Checks the given page text as the page `path` of the space: everything after reading it. */
export async function checkPageText(page: PageToCheck): Promise<CheckReport> {
  const width = page.width ?? DEFAULT_CHECK_WIDTH;
  const { absolute } = page;
  const folder = absolute.slice(0, Math.max(absolute.lastIndexOf("/"), absolute.lastIndexOf("\\")) + 1);
  const base = convertFolderSrc(folder);

  let text = page.text;
  if (loadsWebMathJax(text)) {
    try {
      const { bundle } = await stageMathJax();
      text = replaceWebMathJax(text, asyncBundleScript(bundle));
    } catch (e) {
      console.warn("[render-check] local MathJax unavailable; the page keeps its web address", errorText(e));
    }
  }

  const token = crypto.randomUUID();
  const head =
    '<meta charset="utf-8">' +
    `<base href="${escapeAttribute(base)}">` +
    `<meta http-equiv="Content-Security-Policy" content="${escapeAttribute(CHECK_PAGE_POLICY)}">` +
    `<script>${collector(token).replace(/\n/g, " ")}</script>`;
  const copy = insertAfterDoctype(text, head);

  const name = checkFileName(page.space, page.path);
  const previews = await joinPath(await appDataDir(), PREVIEW_FOLDER);
  await mkdir(previews);
  await writeTextFile(await joinPath(previews, name), copy);

  let answer: unknown;
  try {
    answer = await renderCheckRun(name, token, width, CHECK_TIMEOUT_MS);
  } catch (e) {
    const report = emptyReport(width);
    report.finished = true;
    report.scriptErrors = ["The check could not take the page's report: " + errorText(e).slice(0, 200)];
    return report;
  }
  if (typeof answer !== "string") return emptyReport(width);
  try {
    return readReport(JSON.parse(answer), width) ?? emptyReport(width);
  } catch {
    return emptyReport(width);
  }
}

/** Checks the workspace page `path` of the space at the given width; one check at a time in the application. */
export function renderCheck(space: string, path: string, width: number = DEFAULT_CHECK_WIDTH): Promise<CheckReport> {
  const name = checkFileName(space, path);
  return serializeByKey(`render-check:${name}`, () =>
    serializeByKey(WINDOW_KEY, async () => {
      const read = await wsRead(path, space);
      const absolute = await workspaceAbsolutePath(space, path);
      return checkPageText({
        text: typeof read?.content === "string" ? read.content : "",
        absolute,
        space,
        path,
        width,
      });
    }),
  );
}
