// The diagram renderer, loaded at the first diagram and set up once. A watcher
// on the root's class applies the settings again when the theme has changed,
// 200 ms after the last change, and tells every diagram to render again.
import type { Mermaid, MermaidConfig } from "mermaid";

type DiagramTheme = "dark" | "default";

const THEME_SETTLE_MS = 200;

const rootTheme = (): DiagramTheme => (document.documentElement.classList.contains("dark") ? "dark" : "default");

export function diagramSettings(theme: DiagramTheme): MermaidConfig {
  return {
    startOnLoad: false,
    theme,
    fontFamily: "ui-sans-serif, system-ui, sans-serif",
    fontSize: 12,
    flowchart: { useMaxWidth: true, htmlLabels: true },
    sequence: { useMaxWidth: true },
    er: { useMaxWidth: true },
    securityLevel: "strict",
  };
}

let loading: Promise<Mermaid> | null = null;
let applied: DiagramTheme = "default";
const themeListeners = new Set<() => void>();

function watchTheme(mermaid: Mermaid): void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  new MutationObserver(() => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      const theme = rootTheme();
      if (theme === applied) return;
      applied = theme;
      mermaid.initialize(diagramSettings(theme));
      for (const listener of [...themeListeners]) listener();
    }, THEME_SETTLE_MS);
  }).observe(document.documentElement, { attributes: true, attributeFilter: ["class"] });
}

export function loadMermaid(): Promise<Mermaid> {
  loading ??= import("mermaid").then(({ default: mermaid }) => {
    applied = rootTheme();
    mermaid.initialize(diagramSettings(applied));
    watchTheme(mermaid);
    return mermaid;
  });
  return loading;
}

/** Calls `listener` after each change of the diagrams' theme; returns the unsubscribe. */
export function onDiagramThemeChange(listener: () => void): () => void {
  themeListeners.add(listener);
  return () => themeListeners.delete(listener);
}

let renderCount = 0;
/** A fresh id for one render; the renderer's scratch element is "d" + this id. */
export const nextRenderId = () => `mermaid-${++renderCount}`;
