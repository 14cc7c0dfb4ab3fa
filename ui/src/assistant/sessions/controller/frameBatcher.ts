// Text arrives in many small pieces; the view takes them once per animation
// frame, so a fast stream does not re-render the conversation per piece.

type FrameHandle = { cancel: () => void };

function nextFrame(run: () => void): FrameHandle {
  if (typeof requestAnimationFrame === "function") {
    const id = requestAnimationFrame(run);
    return { cancel: () => cancelAnimationFrame(id) };
  }
  const id = setTimeout(run, 16);
  return { cancel: () => clearTimeout(id) };
}

export class FrameBatcher {
  private pending: FrameHandle | null = null;

  constructor(private readonly apply: () => void) {}

  /** The view takes what arrived at the next frame. */
  request(): void {
    if (this.pending) return;
    this.pending = nextFrame(() => {
      this.pending = null;
      this.apply();
    });
  }

  /** The view takes it now (the turn ended). */
  flush(): void {
    if (!this.pending) return;
    this.pending.cancel();
    this.pending = null;
    this.apply();
  }
}
