// Where a figure of a tool's answer is shown from: only a file under the
// folders of the application-data directory that the asset protocol serves.
// Any other path gets no address, and the native scope refuses the rest.
import { convertFileSrc } from "../../../foundation/native";

const SERVED_FOLDERS = ["figures", "documents", "workspace", "photo-staging", "html-preview"];

/** The path below the data directory, checked; null when it points anywhere else. */
export function servedRelativePath(dataDir: string, path: string): string | null {
  const root = dataDir.replace(/\/+$/, "");
  let relative = path.trim();
  if (relative.startsWith("/")) {
    if (root === "" || !relative.startsWith(`${root}/`)) return null;
    relative = relative.slice(root.length + 1);
  }
  if (relative.includes("\\") || relative.includes("\0")) return null;
  const segments = relative.split("/");
  if (segments.some((s) => s === "" || s === "." || s === "..")) return null;
  if (segments.length < 2 || !SERVED_FOLDERS.includes(segments[0])) return null;
  return segments.join("/");
}

export function figureAssetAddress(dataDir: string, path: string | undefined): string | null {
  if (!path || !dataDir) return null;
  const relative = servedRelativePath(dataDir, path);
  return relative ? convertFileSrc(`${dataDir.replace(/\/+$/, "")}/${relative}`) : null;
}
