// Dots to circles, farthest first, over a drawing seam: the canvas draws them,
// tests record them.
import type { Dot } from "./geometry";

export type InkTheme = "light" | "dark";

export interface DotSurface {
  /** A filled circle in the grey `grey` (0 to 255) at the opacity. */
  fillCircle(x: number, y: number, r: number, grey: number, opacity: number): void;
}

const FAINTEST = 0.02;

export function paintDots(surface: DotSurface, dots: readonly Dot[], theme: InkTheme, rMin = 0.3): void {
  const ordered = [...dots].sort((a, b) => a.z - b.z);
  for (const dot of ordered) {
    const opacity = dot.a ?? 1;
    if (opacity < FAINTEST) continue;
    const lightness = Math.min(1, Math.max(0, dot.white));
    const grey = Math.round(255 * (theme === "light" ? lightness : 1 - lightness));
    surface.fillCircle(dot.x, dot.y, Math.max(rMin, dot.r), grey, opacity);
  }
}

export function canvasSurface(context: CanvasRenderingContext2D): DotSurface {
  return {
    fillCircle(x, y, r, grey, opacity) {
      context.globalAlpha = opacity;
      context.fillStyle = `rgb(${grey}, ${grey}, ${grey})`;
      context.beginPath();
      context.arc(x, y, r, 0, Math.PI * 2);
      context.fill();
    },
  };
}
