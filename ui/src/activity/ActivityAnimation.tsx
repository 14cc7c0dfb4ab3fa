// The assistant's activity: grey dots drawn on a small canvas, frame by frame
// while it is in view and the window is shown, or one still picture when the
// user prefers reduced motion.
import { useEffect, useRef, useState, type CanvasHTMLAttributes } from "react";

import { activityConfig, STATES, type ActivitySize, type ActivityState } from "./config";
import { resolveInkTheme, watchInkTheme } from "./inkTheme";
import { MODES } from "./modes";
import { canvasSurface, paintDots, type InkTheme } from "./paint";

export type ActivityTheme = "auto" | InkTheme;

export interface ActivityAnimationProps extends Omit<CanvasHTMLAttributes<HTMLCanvasElement>, "width" | "height"> {
  state?: ActivityState;
  size?: ActivitySize;
  theme?: ActivityTheme;
  speed?: number;
  paused?: boolean;
  label?: string;
}

const REDUCED_MOTION = "(prefers-reduced-motion: reduce)";
const STILL_TIME = 0.6;

function useReducedMotion(): boolean {
  const query = () => (typeof window.matchMedia === "function" ? window.matchMedia(REDUCED_MOTION) : null);
  const [reduced, setReduced] = useState(() => query()?.matches ?? false);
  useEffect(() => {
    const q = query();
    if (!q) return;
    const follow = () => setReduced(q.matches);
    q.addEventListener("change", follow);
    return () => q.removeEventListener("change", follow);
  }, []);
  return reduced;
}

function useInkTheme(canvas: React.RefObject<HTMLCanvasElement | null>, theme: ActivityTheme): InkTheme {
  const [auto, setAuto] = useState<InkTheme>("light");
  useEffect(() => {
    if (theme !== "auto") return;
    const decide = () => setAuto(resolveInkTheme(canvas.current));
    decide();
    return watchInkTheme(decide);
  }, [canvas, theme]);
  return theme === "auto" ? auto : theme;
}

export function ActivityAnimation({
  state = "working",
  size = 64,
  theme = "auto",
  speed = 1,
  paused = false,
  label,
  style,
  ...rest
}: ActivityAnimationProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const reduced = useReducedMotion();
  const ink = useInkTheme(canvas, theme);
  const scale = Math.min(2, typeof window.devicePixelRatio === "number" && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1);

  useEffect(() => {
    const context = canvas.current?.getContext("2d");
    if (!context) return;
    const config = activityConfig(state, size);
    const surface = canvasSurface(context);
    const draw = (t: number) => {
      context.setTransform(scale, 0, 0, scale, 0, 0);
      context.clearRect(0, 0, size, size);
      paintDots(surface, MODES[config.mode](t, size, config.options), ink, config.options.rMin);
    };
    if (reduced) {
      draw(STILL_TIME);
      return;
    }
    const now = () => (performance.now() / 1000) * config.speed * speed;
    draw(now());
    if (paused) return;

    let frame: number | null = null;
    let inView = true;
    const frameLoop = () => {
      frame = null;
      draw(now());
      request();
    };
    const request = () => {
      if (frame === null && inView && !document.hidden) frame = requestAnimationFrame(frameLoop);
    };
    const stop = () => {
      if (frame !== null) cancelAnimationFrame(frame);
      frame = null;
    };
    const onVisibility = () => (document.hidden ? stop() : request());
    document.addEventListener("visibilitychange", onVisibility);
    let observer: IntersectionObserver | null = null;
    if (typeof IntersectionObserver === "function" && canvas.current) {
      observer = new IntersectionObserver((entries) => {
        inView = entries[entries.length - 1]?.isIntersecting ?? inView;
        if (inView) request();
        else stop();
      });
      observer.observe(canvas.current);
    }
    request();
    return () => {
      stop();
      observer?.disconnect();
      document.removeEventListener("visibilitychange", onVisibility);
    };
  }, [state, size, ink, speed, paused, reduced, scale]);

  return (
    <canvas
      ref={canvas}
      role="img"
      aria-label={label ?? STATES[state].label}
      width={size * scale}
      height={size * scale}
      style={{ width: size, height: size, ...style }}
      {...rest}
    />
  );
}
