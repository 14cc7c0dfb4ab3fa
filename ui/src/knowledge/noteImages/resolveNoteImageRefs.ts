// Note images shown: every "zelt-img:" reference of a text becomes an address
// of the shell's asset protocol, or an empty target when it names no file of
// this computer's figures folder. The stored text keeps its references.
import { convertFileSrc } from "../../foundation/native";
import { zeltDataDir } from "../../foundation/shell/start/dataDir";
import { figuresRoot, localFigurePath, NOTE_IMAGE_SCHEME } from "./figuresFolder";
import { replaceImageTargets } from "./imageRefs";

/** The text with its note images resolved against a known data directory. */
export function resolveNoteImageRefsIn(markdown: string, dataDir: string): Promise<string> {
  const root = figuresRoot(dataDir);
  return replaceImageTargets(markdown, (ref) => {
    if (!ref.target.startsWith(NOTE_IMAGE_SCHEME)) return undefined;
    const local = dataDir === "" ? null : localFigurePath(ref.target.slice(NOTE_IMAGE_SCHEME.length), root);
    return local === null ? "" : convertFileSrc(local);
  });
}

export async function resolveNoteImageRefs(markdown: string): Promise<string> {
  if (!markdown.includes(NOTE_IMAGE_SCHEME)) return markdown;
  let dataDir = "";
  try {
    dataDir = await zeltDataDir();
  } catch (e) {
    console.warn("[notes] the data directory is unknown; note images stay hidden", e);
  }
  return resolveNoteImageRefsIn(markdown, dataDir);
}
