// The grip each stage carries: dragging it over the other stage swaps their sides.
import { startStageDrag } from "./stageDrag";
import type { StageName } from "./stageSlots";

export function SwapHandle({ stage }: { stage: StageName }) {
  return (
    <div
      className="swap-handle"
      role="button"
      aria-label="Drag to swap sides"
      title="Drag to swap sides"
      data-swap-handle={stage}
      onPointerDown={(e) => startStageDrag(stage, e)}
    >
      <svg width="10" height="14" viewBox="0 0 10 14" aria-hidden="true">
        {[2, 7, 12].flatMap((y) => [2, 8].map((x) => <circle key={`${x}-${y}`} cx={x} cy={y} r="1.3" />))}
      </svg>
    </div>
  );
}
