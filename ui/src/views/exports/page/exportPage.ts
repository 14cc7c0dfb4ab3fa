// A workspace HTML page exported: a copy of its text as it is, or a PDF. For
// the PDF the page is made self-contained for its mathematics: MathJax loaded
// from the web is replaced by the application's own MathJax bundle inlined in
// the page, with the loader's path at the application's own copy, so the
// export view runs no code fetched from outside and works offline.
import {
  inlineBundleScript,
  loadsWebMathJax,
  LOCAL_MATHJAX_BUNDLE_URL,
  localMathJaxFolder,
  replaceWebMathJax,
} from "../../../foundation/mathjax/localMathJax";
import { errorText, exportPdfNative, exportWriteFile } from "../../../foundation/native";
import { EXPORT_TEXTS as T } from "../exportTexts";
import { exportTo, HTML_FORMAT, PDF_FORMAT, type ExportOutcome } from "../exportTo";

export interface PageToExport {
  /** The page's workspace path. */
  path: string;
  /** The text to export: the edit buffer while editing, else the file's text. */
  text: string;
}

/** The page's file name without ".html" or ".htm". */
export function pageExportName(path: string): string {
  return path.slice(path.lastIndexOf("/") + 1).replace(/\.html?$/i, "");
}

async function readBundle(): Promise<string> {
  const response = await fetch(LOCAL_MATHJAX_BUNDLE_URL);
  if (!response.ok) throw new Error(T.bundleMissing(response.status));
  return response.text();
}

/**
 * The page with every web-loaded MathJax 3 TeX bundle replaced by our
 * configuration and the inlined local bundle; unchanged without one, and
 * unchanged (logged) when the bundle cannot be read.
 */
export async function selfContainedForMaths(text: string): Promise<string> {
  if (!loadsWebMathJax(text)) return text;
  let bundle: string;
  try {
    bundle = await readBundle();
  } catch (e) {
    console.warn(T.mathJaxUnavailable, errorText(e));
    return text;
  }
  return replaceWebMathJax(text, inlineBundleScript(bundle), localMathJaxFolder());
}

/** "Save a copy": the page's text as it is. */
export function savePageCopy(page: PageToExport): Promise<ExportOutcome> {
  return exportTo(pageExportName(page.path), HTML_FORMAT, (path) => exportWriteFile(path, page.text), T.exported);
}

/** "Export PDF": the self-contained page rendered by the native side. */
export function exportPagePdf(page: PageToExport): Promise<ExportOutcome> {
  return exportTo(
    pageExportName(page.path),
    PDF_FORMAT,
    async (path) => exportPdfNative(await selfContainedForMaths(page.text), path),
    T.exported,
  );
}
