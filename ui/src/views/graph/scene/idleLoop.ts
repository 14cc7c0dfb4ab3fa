// Keeps the GPU quiet: the scene draws only while something changes. Every
// reason to draw starts it again and moves its stop to that reason's delay
// after; while the window is hidden it stays stopped.

export const IDLE_AFTER_MS = 1000;
export const IDLE_AFTER_LEAVE_MS = 400;
export const IDLE_AFTER_THEME_MS = 600;

export interface IdleLoop {
  /** A reason to draw: runs now and stops `delayMs` after the last such reason. */
  wake: (delayMs?: number) => void;
  setHidden: (hidden: boolean) => void;
  dispose: () => void;
}

export function createIdleLoop(scene: { pause: () => void; resume: () => void }, hidden = false): IdleLoop {
  let running = true;
  let timer: ReturnType<typeof setTimeout> | null = null;
  let gone = false;

  const stop = () => {
    if (timer) clearTimeout(timer);
    timer = null;
    if (running) scene.pause();
    running = false;
  };

  const wake = (delayMs = IDLE_AFTER_MS) => {
    if (gone || hidden) return;
    if (!running) scene.resume();
    running = true;
    if (timer) clearTimeout(timer);
    timer = setTimeout(stop, delayMs);
  };

  if (hidden) stop();
  else wake();

  return {
    wake,
    setHidden: (h) => {
      hidden = h;
      if (h) stop();
      else wake();
    },
    dispose: () => {
      gone = true;
      if (timer) clearTimeout(timer);
      timer = null;
    },
  };
}
