// Workspace paths: the one check that keeps a path inside the space's folder,
// and the mapping between workspace paths and the native commands' paths,
// which begin with the space id.

/**
 * Why the path may not be sent, or null. Paths from the model, from typed
 * names and from synced pages arrive here, and the front end builds absolute
 * paths from them that the native side checks only against the whole
 * application-data directory; so a ".." segment (split on either slash), a NUL,
 * a drive letter and a backslash are refused. A backslash is a plain name
 * character on Linux, but answers turn it into "/", so such a file could never
 * be reached again. A leading "/" passes: the mapping reads it from the
 * space's folder.
 */
export function workspacePathProblem(path: string): string | null {
  const leadsOut =
    path.includes("\0") ||
    path.includes("\\") ||
    /^[A-Za-z]:([/\\]|$)/.test(path) ||
    path.split(/[/\\]/).some((segment) => segment === "..");
  return leadsOut ? `The path ${path} leads out of the space's workspace folder.` : null;
}

/** Rejects with the check's text when the path may not be sent. */
export function checkWorkspacePath(path: string): void {
  const problem = workspacePathProblem(path);
  if (problem !== null) throw problem;
}

export const withoutLeadingSlashes = (path: string) => path.replace(/^\/+/, "");

/** The path a native command takes for a workspace path of the space. */
export function toNativePath(space: string, path: string): string {
  if (path === "" || path === ".") return space;
  return `${space}/${withoutLeadingSlashes(path)}`;
}

/** A path a native command answered, as a workspace path of the space. */
export function fromNativePath(space: string, path: string): string {
  const slashed = path.replace(/\\/g, "/");
  if (slashed === space) return "";
  return slashed.startsWith(`${space}/`) ? slashed.slice(space.length + 1) : slashed;
}

/** Whether an answered path (backslashes read as slashes) lies inside the space's folder. */
export function insideSpace(space: string, path: string): boolean {
  return path.replace(/\\/g, "/").startsWith(`${space}/`);
}

/** The folder that holds a workspace path ("" for the top of the space). */
export function parentFolder(path: string): string {
  const relative = withoutLeadingSlashes(path);
  const cut = relative.lastIndexOf("/");
  return cut < 0 ? "" : relative.slice(0, cut);
}
