// A relative link in rendered text names a workspace file: it opens as that
// file's tab, a Markdown file in the note editor and any other in the page view.
import { useTabStore, type TabRequest } from "../../foundation/stores/tabStore";

const MARKDOWN_NAME = /\.(?:md|markdown)$/i;

function decoded(text: string): string {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

/**
 * The workspace path a relative target names, or null when it would leave the
 * workspace (a ".." above its top, an absolute path, a drive or a backslash).
 */
export function workspacePathOf(target: string): string | null {
  const path = decoded(target.split(/[?#]/, 1)[0]);
  if (path.startsWith("/") || path.includes("\\") || /^[A-Za-z]:/.test(path)) return null;
  const segments: string[] = [];
  for (const segment of path.split("/")) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") {
      if (segments.length === 0) return null;
      segments.pop();
    } else segments.push(segment);
  }
  return segments.length ? segments.join("/") : null;
}

/** The tab of a workspace file: id "ws-" and the path, titled with the file's name. */
export function workspaceTab(path: string): TabRequest {
  const name = path.slice(path.lastIndexOf("/") + 1);
  return { id: `ws-${path}`, type: MARKDOWN_NAME.test(name) ? "workspace-file" : "workspace-view", entityId: path, title: name };
}

export function openWorkspaceTab(path: string): void {
  useTabStore.getState().openTab(workspaceTab(path));
}
