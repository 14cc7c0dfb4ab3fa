// Where a note's picture comes from: web, data and blob addresses directly,
// a "file:" address never, and anything else from the workspace, read
// relative to the note's folder.
import { parentFolder, workspacePathProblem } from "../../../../foundation/workspace";

export type ImageSource = { kind: "direct"; src: string } | { kind: "workspace"; path: string } | { kind: "unreadable" };

const DIRECT = /^(?:data:|https?:|blob:)/i;
const FILE = /^file:/i;

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/** The workspace path of a relative address, or null when it would leave the space's folder. */
function workspacePath(address: string, notePath: string): string | null {
  const relative = decoded(address.replace(/^\.\//, ""));
  const segments = relative.startsWith("/") ? [] : parentFolder(notePath).split("/").filter(Boolean);
  for (const segment of relative.split("/")) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") {
      if (segments.length === 0) return null;
      segments.pop();
    } else segments.push(segment);
  }
  const path = segments.join("/");
  return path !== "" && workspacePathProblem(path) === null ? path : null;
}

export function imageSource(address: string, notePath: string): ImageSource {
  const trimmed = address.trim();
  if (trimmed === "") return { kind: "unreadable" };
  if (DIRECT.test(trimmed)) return { kind: "direct", src: trimmed };
  if (FILE.test(trimmed)) return { kind: "unreadable" };
  const path = workspacePath(trimmed, notePath);
  return path === null ? { kind: "unreadable" } : { kind: "workspace", path };
}

const IMAGE_TYPES: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  svg: "image/svg+xml",
  bmp: "image/bmp",
  avif: "image/avif",
};

/** The picture's media type: the one the read answered when it names an image, else by the extension. */
export function imageMediaType(path: string, answered: string): string {
  if (answered.startsWith("image/")) return answered;
  return IMAGE_TYPES[path.slice(path.lastIndexOf(".") + 1).toLowerCase()] ?? "application/octet-stream";
}
