// A note taken into the knowledge base keeps copies of the pictures it shows:
// its first six relative images (each at most 3,000,000 bytes) are read from
// the workspace, relative to the note's folder, copied to
// "figures/{folder}/note_img_{n}.{ext}" under the application-data directory,
// and referenced as "zelt-img:{absolute path}". A picture that cannot be read
// or copied keeps its reference as written.
import { errorText, joinPath, mkdir, writeFile } from "../../foundation/native";
import { zeltDataDir } from "../../foundation/shell/start/dataDir";
import { workspacePathProblem, wsReadBinary } from "../../foundation/workspace";
import { withoutLeadingSlashes } from "../../foundation/workspace/paths";
import { FIGURES_FOLDER, NOTE_IMAGE_SCHEME } from "./figuresFolder";
import { replaceImageTargets } from "./imageRefs";

export const MAX_NOTE_IMAGES = 6;
export const MAX_NOTE_IMAGE_BYTES = 3_000_000;

/** Web, data, asset and note-image addresses, and any other scheme or absolute path, are not the note's own files. */
const NOT_RELATIVE = /^(?:[a-z][a-z0-9+.-]*:|\/|#)/i;

function decoded(target: string): string {
  try {
    return decodeURIComponent(target);
  } catch {
    return target;
  }
}

/** The workspace path a relative reference names from the base folder, or null when it may not be read. */
export function referencedPath(target: string, basePath: string): string | null {
  if (target === "" || NOT_RELATIVE.test(target)) return null;
  const reference = decoded(target.replace(/[?#].*$/, ""));
  if (reference === "" || workspacePathProblem(reference) !== null || workspacePathProblem(basePath) !== null) return null;
  const segments = [...withoutLeadingSlashes(basePath).split("/"), ...reference.split("/")].filter((s) => s !== "" && s !== ".");
  return segments.length > 0 ? segments.join("/") : null;
}

/** The copy's extension: the reference's own, else by the media type. */
export function imageExtension(path: string, mimeType: string): string {
  const own = /\.([a-z0-9]{1,5})$/i.exec(path)?.[1];
  if (own) return own.toLowerCase();
  if (/^image\/jpe?g$/i.test(mimeType)) return "jpg";
  if (/^image\/webp$/i.test(mimeType)) return "webp";
  return "png";
}

/**
 * `folder` is the note's own folder name under "figures" (its document id);
 * `basePath` the workspace folder the note lies in ("" for the top).
 */
export async function snapshotNoteImages(folder: string, markdown: string, basePath: string, space?: string | null): Promise<string> {
  if (folder === "" || folder.includes("/") || folder.includes("\\") || folder === "." || folder === "..") return markdown;
  let copied = 0;
  let target: string | null = null;
  const copies = new Map<string, string>();

  const copy = async (path: string): Promise<string | undefined> => {
    const known = copies.get(path);
    if (known) return known;
    if (copied >= MAX_NOTE_IMAGES) return undefined;
    try {
      const image = await wsReadBinary(path, MAX_NOTE_IMAGE_BYTES, space);
      if (image.data.length > MAX_NOTE_IMAGE_BYTES) return undefined;
      target ??= await joinPath(await zeltDataDir(), FIGURES_FOLDER, folder);
      await mkdir(target);
      const file = await joinPath(target, `note_img_${copied + 1}.${imageExtension(path, image.mime_type)}`);
      await writeFile(file, image.data);
      copied++;
      const reference = `${NOTE_IMAGE_SCHEME}${file}`;
      copies.set(path, reference);
      return reference;
    } catch (e) {
      console.warn(`[notes] the image ${path} was not copied: ${errorText(e)}`);
      return undefined;
    }
  };

  return replaceImageTargets(markdown, (ref) => {
    const path = referencedPath(ref.target, basePath);
    return path === null ? undefined : copy(path);
  });
}
