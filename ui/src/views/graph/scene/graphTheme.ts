// The page's theme as the graph draws it: the colours read from the page's
// style variables (with fixed fallbacks), read again whenever the theme changes.

export interface GraphTheme {
  foreground: string;
  muted: string;
  border: string;
  background: string;
  /** The selection ring: white on a dark scene, the text colour on a light one. */
  ring: string;
  /** A light scene: glows are laid over it, since adding light to near-white only whitens it. */
  light: boolean;
}

const FALLBACKS = { foreground: "#111111", muted: "#737373", border: "#e5e5e5", background: "#ffffff" } as const;

function variable(style: CSSStyleDeclaration, name: string, fallback: string): string {
  const value = style.getPropertyValue(name).trim();
  return value || fallback;
}

/** Whether a "#rrggbb" (or "#rgb") colour is light; other notations count as dark. */
function isLight(color: string): boolean {
  const hex = /^#([0-9a-f]{3}|[0-9a-f]{6})$/i.exec(color)?.[1];
  if (!hex) return false;
  const full = hex.length === 3 ? [...hex].map((c) => c + c).join("") : hex;
  const [r, g, b] = [0, 2, 4].map((i) => parseInt(full.slice(i, i + 2), 16) / 255);
  return 0.2126 * r + 0.7152 * g + 0.0722 * b > 0.5;
}

export function readGraphTheme(root: HTMLElement = document.documentElement): GraphTheme {
  const style = getComputedStyle(root);
  const foreground = variable(style, "--foreground", FALLBACKS.foreground);
  const background = variable(style, "--background", FALLBACKS.background);
  return {
    foreground,
    muted: variable(style, "--muted", FALLBACKS.muted),
    border: variable(style, "--border", FALLBACKS.border),
    background,
    ring: isLight(background) ? foreground : "#ffffff",
    light: isLight(background),
  };
}

/** Calls `onChange` whenever the root's class, style or theme attribute changes; answers the clean-up. */
export function watchTheme(onChange: () => void, root: HTMLElement = document.documentElement): () => void {
  const observer = new MutationObserver(onChange);
  observer.observe(root, { attributes: true, attributeFilter: ["class", "style", "data-theme"] });
  return () => observer.disconnect();
}
