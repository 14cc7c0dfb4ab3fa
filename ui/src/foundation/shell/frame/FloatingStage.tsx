// A stage's content, drawn once into a layer above the panel row that sits
// exactly over the stage's slot. Moving, resizing or swapping the panels moves
// the layer, never the content, so views and the chat keep their state.
import { useLayoutEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";

import { useStageSlots, type StageName } from "./stageSlots";

export function FloatingStage({ stage, children }: { stage: StageName; children: ReactNode }) {
  const slot = useStageSlots((s) => s.slots[stage]);
  const tick = useStageSlots((s) => s.layoutTick);
  const layer = useRef<HTMLDivElement>(null);

  const place = () => {
    const el = layer.current;
    if (!el) return;
    if (!slot || !slot.isConnected) {
      el.style.display = "none";
      return;
    }
    const r = slot.getBoundingClientRect();
    el.style.display = "";
    el.style.left = `${r.left}px`;
    el.style.top = `${r.top}px`;
    el.style.width = `${r.width}px`;
    el.style.height = `${r.height}px`;
  };

  useLayoutEffect(() => {
    place();
    if (!slot) return;
    const observer = new ResizeObserver(() => place());
    observer.observe(slot);
    if (slot.parentElement) observer.observe(slot.parentElement);
    window.addEventListener("resize", place);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", place);
    };
  }, [slot]);

  useLayoutEffect(place, [tick]);

  return createPortal(
    <div ref={layer} className="stage-layer" data-stage-layer={stage} style={{ display: "none" }}>
      {children}
    </div>,
    document.body,
  );
}
