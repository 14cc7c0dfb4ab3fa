// What a click on a link of rendered text does. Nothing navigates the window:
// web and mail addresses go to the system, an anchor scrolls inside the text,
// a relative target opens its workspace tab, and an asset link does nothing.
import { openAddress } from "../../foundation/native/shell";
import { openWorkspaceTab, workspacePathOf } from "./openWorkspaceTab";

const SYSTEM = /^(?:https?|mailto):/i;
const OTHER_SCHEME = /^[a-z][a-z0-9+.-]*:/i;

/** The attribute that marks a heading as the target of "#name". */
export const ANCHOR_ATTRIBUTE = "data-anchor";

/** The anchor name of a heading's text, as Markdown sites make them. */
export function anchorOf(text: string): string {
  return text
    .trim()
    .toLowerCase()
    .replace(/[^\p{L}\p{N}\s_-]/gu, "")
    .replace(/\s+/g, "-");
}

function scrollTo(name: string, root: HTMLElement | null): void {
  if (!root) return;
  let wanted = name;
  try {
    wanted = decodeURIComponent(name);
  } catch {
    // the name as written
  }
  const target = [...root.querySelectorAll<HTMLElement>(`[${ANCHOR_ATTRIBUTE}], [id]`)].find(
    (el) => el.getAttribute(ANCHOR_ATTRIBUTE) === wanted || el.id === wanted,
  );
  target?.scrollIntoView({ behavior: "smooth", block: "start" });
}

export function followLink(target: string, root: HTMLElement | null): void {
  if (SYSTEM.test(target)) {
    openAddress(target).catch((e) => console.warn("[MarkdownContent] could not open the address:", e));
    return;
  }
  if (target.startsWith("#")) {
    scrollTo(target.slice(1), root);
    return;
  }
  if (OTHER_SCHEME.test(target)) return;
  const path = workspacePathOf(target);
  if (path) openWorkspaceTab(path);
}
