// The note's own pictures go into the exported file as data addresses, so the
// file shows them wherever it is opened. A picture is named relative to the
// note's folder; one that cannot be read (missing, or a path the workspace
// client refuses, such as one climbing out with "..") keeps its address.
import { bytesToBase64 } from "../../../foundation/native";
import { parentFolder, wsReadBinary } from "../../../foundation/workspace";

// Addresses that already say where the picture is (data, web, blob, file, asset…).
const HAS_SCHEME = /^[a-z][a-z0-9+.-]*:/i;

function percentDecoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** The workspace path a picture's address names from the note, or null when it names none. */
export function noteImagePath(notePath: string, src: string): string | null {
  const address = src.trim();
  if (address === "" || address.startsWith("#") || address.startsWith("//") || HAS_SCHEME.test(address)) return null;
  const relative = percentDecoded(address.replace(/^(?:\.\/)+/, ""));
  const folder = parentFolder(notePath);
  return folder ? `${folder}/${relative}` : relative;
}

async function dataAddress(path: string, space?: string | null): Promise<string | null> {
  try {
    const image = await wsReadBinary(path, undefined, space);
    return `data:${image.mime_type || "application/octet-stream"};base64,${bytesToBase64(image.data)}`;
  } catch {
    return null;
  }
}

/** Every picture of the rendered note that the workspace holds, as a data address; each file read once. */
export async function inlineNoteImages(rendered: DocumentFragment, notePath: string, space?: string | null): Promise<void> {
  const reads = new Map<string, Promise<string | null>>();
  await Promise.all(
    [...rendered.querySelectorAll("img")].map(async (image) => {
      const path = noteImagePath(notePath, image.getAttribute("src") ?? "");
      if (path === null) return;
      let read = reads.get(path);
      if (!read) reads.set(path, (read = dataAddress(path, space)));
      const address = await read;
      if (address !== null) image.setAttribute("src", address);
    }),
  );
}
