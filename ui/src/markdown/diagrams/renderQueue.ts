// Diagrams render one at a time, each after the next frame, so a long answer
// with many diagrams never holds the window for all of them at once.
import { serializeByKey } from "../../foundation/async/serializeByKey";

const nextFrame = () =>
  new Promise<void>((resolve) => {
    if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => resolve());
    else setTimeout(resolve, 16);
  });

export function queueRender<T>(work: () => Promise<T>): Promise<T> {
  return serializeByKey("diagram-render", async () => {
    await nextFrame();
    return work();
  });
}
