// Where note images are kept: the "figures" folder of the application-data
// directory. A "zelt-img:" reference names its copy by absolute path; notes
// travel to computers whose data directory lies elsewhere, so a path under
// another computer's figures folder is read as the same place under ours.
export const NOTE_IMAGE_SCHEME = "zelt-img:";
export const FIGURES_FOLDER = "figures";

const MARK = `/${FIGURES_FOLDER}/`;

/** This computer's figures folder, without a trailing slash. */
export const figuresRoot = (dataDir: string): string => `${dataDir.replace(/\/+$/, "")}/${FIGURES_FOLDER}`;

/**
 * The file a "zelt-img:" path names on this computer, or null when it lies
 * outside the figures folder (synced text is outside input: only files under
 * that folder are ever shown).
 */
export function localFigurePath(path: string, root: string): string | null {
  const written = path.trim();
  if (written.includes("\0") || written.includes("\\")) return null;
  let relative: string;
  if (written.startsWith(`${root}/`)) relative = written.slice(root.length + 1);
  else {
    const at = written.lastIndexOf(MARK);
    if (at < 0) return null;
    relative = written.slice(at + MARK.length);
  }
  const segments = relative.split("/");
  if (segments.some((s) => s === "" || s === "." || s === "..")) return null;
  return `${root}/${segments.join("/")}`;
}
