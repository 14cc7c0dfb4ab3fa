// The page a preview frame shows: the workspace page with its web-loaded
// MathJax replaced by the local copy, the head addition, and the framed
// page's scripts and style at its end.
import { asyncBundleScript, loadsWebMathJax, replaceWebMathJax } from "../../../foundation/mathjax/localMathJax";
import { stageMathJax } from "../../../foundation/mathjax/stageMathJax";
import { convertFolderSrc, errorText } from "../../../foundation/native";
import { framedPageEnding, type FrameColours } from "./framedScripts";
import { headAddition, insertHeadAddition } from "./headAddition";
import { previewPolicy } from "./previewPolicy";

export const MATHJAX_UNAVAILABLE = "[ws] local MathJax unavailable; the page keeps its web address";

export interface PageToPreview {
  text: string;
  /** The page's absolute path (from `workspaceAbsolutePath`). */
  absolute: string;
  colours: FrameColours;
  webLoading?: boolean;
}

/** The folder of an absolute path, with its closing separator. */
const folderOf = (absolute: string) => absolute.slice(0, Math.max(absolute.lastIndexOf("/"), absolute.lastIndexOf("\\")) + 1);

/**
 * Web-loaded MathJax replaced by our configuration (its loader path the staged
 * copy's folder, never a web address) and the staged copy loaded by its asset
 * address; the page as it is when the copy cannot be made.
 */
export async function withLocalMathJax(text: string): Promise<string> {
  if (!loadsWebMathJax(text)) return text;
  try {
    const staged = await stageMathJax();
    return replaceWebMathJax(text, asyncBundleScript(staged.bundle), staged.folder);
  } catch (e) {
    console.warn(MATHJAX_UNAVAILABLE, errorText(e));
    return text;
  }
}

export async function previewPage(page: PageToPreview): Promise<string> {
  const text = await withLocalMathJax(page.text);
  const policy = previewPolicy(page.webLoading);
  const withHead = insertHeadAddition(text, headAddition(convertFolderSrc(folderOf(page.absolute)), policy), policy !== null);
  return withHead + framedPageEnding(page.colours);
}
