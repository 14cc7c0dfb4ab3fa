// Swapping the stages by dragging one over the other: the dragged stage's
// layer follows the pointer, the other slides aside once crossed, and on
// release the sides are swapped (or both glide back).
import type { PointerEvent as ReactPointerEvent } from "react";

import { useUIStore } from "../../stores/uiStore";
import { dragTravel, GLIDE_MS, isCrossed, SETTLE_MS, type DragGeometry } from "./layoutRules";
import { stageLayer, useStageSlots, type StageName } from "./stageSlots";

let swapRunning = false;

const glide = `transform ${GLIDE_MS}ms ease`;

function clearStyles(...layers: HTMLElement[]): void {
  for (const el of layers) {
    el.style.transform = "";
    el.style.transition = "";
    el.classList.remove("stage-lifted");
  }
}

export function startStageDrag(stage: StageName, e: ReactPointerEvent | PointerEvent): void {
  if (e.button !== 0 || swapRunning) return;
  const other: StageName = stage === "main" ? "chat" : "main";
  const { mainWindowOpen, chatPanelOpen } = useUIStore.getState();
  const dragged = stageLayer(stage);
  const target = stageLayer(other);
  const slots = useStageSlots.getState().slots;
  if (!mainWindowOpen || !chatPanelOpen || !dragged || !target || !slots[other] || !slots[stage]) {
    console.info("[stage] drag ignored: the other bubble is closed or unmounted");
    return;
  }
  e.preventDefault();
  const from = dragged.getBoundingClientRect();
  const to = target.getBoundingClientRect();
  const dir = to.left > from.left ? 1 : -1;
  const geometry: DragGeometry = {
    otherWidth: to.width,
    gap: Math.max(0, dir === 1 ? to.left - from.right : from.left - to.right),
  };
  const aside = `translateX(${-dir * (from.width + geometry.gap)}px)`;
  const startX = e.clientX;
  let crossed = false;
  swapRunning = true;
  dragged.classList.add("stage-lifted");
  dragged.style.transition = "none";

  const move = (ev: PointerEvent) => {
    const travelled = (ev.clientX - startX) * dir;
    dragged.style.transform = `translateX(${dragTravel(travelled, geometry) * dir}px)`;
    const now = isCrossed(crossed, travelled, geometry);
    if (now !== crossed) {
      crossed = now;
      target.style.transition = glide;
      target.style.transform = crossed ? aside : "";
    }
  };
  const release = () => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", release);
    window.removeEventListener("pointercancel", release);
    dragged.style.transition = glide;
    target.style.transition = glide;
    dragged.style.transform = crossed ? `translateX(${dir * (geometry.otherWidth + geometry.gap)}px)` : "";
    target.style.transform = crossed ? aside : "";
    setTimeout(() => {
      clearStyles(dragged, target);
      if (crossed) {
        useStageSlots.getState().rememberSizes();
        useUIStore.getState().swapStage();
      }
      swapRunning = false;
    }, SETTLE_MS);
  };
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", release);
  window.addEventListener("pointercancel", release);
}
