// The one way the front end builds the absolute path of a workspace file (for
// the native commands that take absolute paths: reading units, hashes, opening
// in another application, the render check). Those commands check only that
// the path lies in the application-data directory, so the workspace check
// here is what keeps one space from reaching another space's files.
import { workspaceSpace, wsList } from "./client";
import { checkWorkspacePath, withoutLeadingSlashes } from "./paths";

// The folder of all spaces' folders does not change while the window runs.
let root: Promise<string> | null = null;

function workspaceRoot(space: string): Promise<string> {
  if (!root) {
    const asked = wsList("", space).then((listing) => listing.root);
    root = asked;
    asked.catch(() => {
      if (root === asked) root = null;
    });
  }
  return root;
}

/**
 * The listing's root, the space id and the path without leading slashes,
 * joined with "\" when the root holds one, else "/". Refuses a path that leads
 * out before any command is sent.
 */
export async function workspaceAbsolutePath(space: string, path: string): Promise<string> {
  checkWorkspacePath(path);
  const chosen = workspaceSpace(space);
  const base = await workspaceRoot(chosen);
  const separator = base.includes("\\") ? "\\" : "/";
  const relative = path === "." ? "" : withoutLeadingSlashes(path);
  return [base, chosen, relative].filter((part) => part !== "").join(separator);
}

/** Forgets the root (tests start from nothing). */
export function forgetWorkspaceRoot(): void {
  root = null;
}
