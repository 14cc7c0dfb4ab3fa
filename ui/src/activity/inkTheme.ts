// Which ink the "auto" theme uses: the nearest element, from the canvas up,
// whose data-theme or class says "dark" or "light"; else the system's choice.
import type { InkTheme } from "./paint";

const DARK_QUERY = "(prefers-color-scheme: dark)";

function said(value: string | null): InkTheme | null {
  return value === "dark" || value === "light" ? value : null;
}

function systemPrefersDark(): boolean {
  if (typeof window.matchMedia !== "function") return true;
  return window.matchMedia(DARK_QUERY).matches;
}

export function resolveInkTheme(from: Element | null): InkTheme {
  for (let el = from; el; el = el.parentElement) {
    const byAttribute = said(el.getAttribute("data-theme"));
    if (byAttribute) return byAttribute;
    if (el.classList.contains("dark")) return "dark";
    if (el.classList.contains("light")) return "light";
  }
  return systemPrefersDark() ? "dark" : "light";
}

/** Calls `changed` when anything the "auto" theme reads may have changed; returns the stop. */
export function watchInkTheme(changed: () => void): () => void {
  const observer = new MutationObserver(changed);
  observer.observe(document.documentElement, { subtree: true, attributes: true, attributeFilter: ["class", "data-theme"] });
  const query = typeof window.matchMedia === "function" ? window.matchMedia(DARK_QUERY) : null;
  query?.addEventListener("change", changed);
  return () => {
    observer.disconnect();
    query?.removeEventListener("change", changed);
  };
}
