// A link without a scheme in a previewed page names a workspace file beside
// the page. The page may have been written by the model or synced from a
// teammate, so the path it gives is resolved within the space and checked
// before any tab opens.
import { parentFolder, workspacePathProblem } from "../../../foundation/workspace";

function decoded(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

const isName = (segment: string) => segment !== "" && segment !== "." && segment !== "..";

/**
 * The workspace file `href` names from the page at `pagePath`, or null: cut
 * before "#" and then "?", resolved against the page's folder ("" and "."
 * skipped, ".." removing one segment but never climbing above the space's
 * folder), then percent-decoded. A decoded segment that is ".." or holds a
 * slash or backslash is refused, and so is a path the workspace check
 * refuses. An address that names no file (empty, or ending in a folder) gives null.
 */
export function previewLinkPath(pagePath: string, href: string): string | null {
  const address = href.split("#", 1)[0].split("?", 1)[0];
  const given = address.split("/");
  if (!isName(given[given.length - 1])) return null;
  const folder = parentFolder(pagePath);
  // The page's folder holds names as they are; the address's segments are decoded once resolved.
  const segments: { name: string; fromAddress: boolean }[] = folder === "" ? [] : folder.split("/").map((name) => ({ name, fromAddress: false }));
  for (const segment of given) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") {
      if (segments.length === 0) return null;
      segments.pop();
    } else segments.push({ name: segment, fromAddress: true });
  }
  const names = segments.map((s) => (s.fromAddress ? decoded(s.name) : s.name));
  if (names.some((name) => name === ".." || name.includes("/") || name.includes("\\"))) return null;
  const path = names.join("/");
  if (path === "" || workspacePathProblem(path) !== null) return null;
  return path;
}
