// The colour theme: the class "dark" on the document's root. "system" follows
// the operating system's preference, also when it changes while the window is open.

export type Theme = "light" | "dark" | "system";

export const THEMES: readonly Theme[] = ["light", "dark", "system"];

export const isTheme = (value: unknown): value is Theme => THEMES.includes(value as Theme);

const DARK_QUERY = "(prefers-color-scheme: dark)";

let stopFollowing: (() => void) | null = null;

function systemQuery(): MediaQueryList | null {
  return typeof window !== "undefined" && typeof window.matchMedia === "function" ? window.matchMedia(DARK_QUERY) : null;
}

function setDark(dark: boolean): void {
  document.documentElement.classList.toggle("dark", dark);
}

/** Applies the theme now and, for "system", keeps following the preference until the next call. */
export function applyTheme(theme: Theme): void {
  stopFollowing?.();
  stopFollowing = null;
  if (theme !== "system") {
    setDark(theme === "dark");
    return;
  }
  const query = systemQuery();
  setDark(query?.matches ?? false);
  if (!query) return;
  const follow = (e: MediaQueryListEvent) => setDark(e.matches);
  query.addEventListener("change", follow);
  stopFollowing = () => query.removeEventListener("change", follow);
}
