// The local MathJax bundle is copied next to the check pages once per run of
// the window, so their frames can load it by its asset address. A copy of the
// right length already there is kept; a failed attempt is forgotten and the
// next check tries again.
import { LOCAL_MATHJAX_BUNDLE_URL, MATHJAX_VERSION } from "../foundation/mathjax/localMathJax";
import { appDataDir, convertFileSrc, joinPath, mkdir, readTextFile, writeTextFile } from "../foundation/native";

export const STAGED_MATHJAX_NAME = `mathjax-${MATHJAX_VERSION}-tex-svg-full.js`;
export const PREVIEW_FOLDER = "html-preview";

let staged: Promise<string> | null = null;

const utf8Length = (text: string) => new TextEncoder().encode(text).length;

async function readIfThere(path: string): Promise<string | null> {
  try {
    return await readTextFile(path);
  } catch {
    return null;
  }
}

async function stage(): Promise<string> {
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
  return convertFileSrc(file);
}

/** The staged bundle's asset address. */
export function stageMathJax(): Promise<string> {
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
