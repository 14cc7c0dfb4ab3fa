// The local MathJax bundle is copied into "html-preview" once per run of the
// window, so that framed pages (checked, previewed, exported) load it by its
// asset address. A copy of the right length already there is kept; a failed
// attempt is forgotten and the next one tries again.
import { appDataDir, convertFileSrc, convertFolderSrc, joinPath, mkdir, readTextFile, writeTextFile } from "../native";
import { LOCAL_MATHJAX_BUNDLE_URL, MATHJAX_VERSION } from "./localMathJax";

export const STAGED_MATHJAX_NAME = `mathjax-${MATHJAX_VERSION}-tex-svg-full.js`;
export const PREVIEW_FOLDER = "html-preview";

export interface StagedMathJax {
  /** The staged bundle's asset address. */
  bundle: string;
  /** The asset address of its folder, without a closing "/": MathJax's loader path. */
  folder: string;
}

let staged: Promise<StagedMathJax> | null = null;

const utf8Length = (text: string) => new TextEncoder().encode(text).length;

async function readIfThere(path: string): Promise<string | null> {
  try {
    return await readTextFile(path);
  } catch {
    return null;
  }
}

async function stage(): Promise<StagedMathJax> {
  const folder = await joinPath(await appDataDir(), PREVIEW_FOLDER);
  const file = await joinPath(folder, STAGED_MATHJAX_NAME);
  const response = await fetch(LOCAL_MATHJAX_BUNDLE_URL);
  if (!response.ok) throw new Error(`MathJax bundle missing (${response.status})`);
  const bundle = await response.text();
  const existing = await readIfThere(file);
  if (existing === null || utf8Length(existing) !== utf8Length(bundle)) {
    await mkdir(folder);
    await writeTextFile(file, bundle);
  }
  return { bundle: convertFileSrc(file), folder: convertFolderSrc(folder).replace(/\/+$/, "") };
}

/** The staged bundle's addresses. */
export function stageMathJax(): Promise<StagedMathJax> {
  if (!staged) {
    const attempt = stage();
    staged = attempt;
    attempt.catch(() => {
      if (staged === attempt) staged = null;
    });
  }
  return staged;
}

/** Forgets the staged bundle, as a new run of the window would (tests). */
export function forgetStagedMathJax(): void {
  staged = null;
}
