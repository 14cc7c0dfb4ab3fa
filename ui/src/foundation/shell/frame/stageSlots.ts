// Where each stage's panel currently is. The panels register their empty
// slots here; the floating layers that hold the stages' content follow them.
import { create } from "zustand";

export type StageName = "main" | "chat";

interface SlotState {
  slots: Record<StageName, HTMLElement | null>;
  /** Bumped when the panel row's layout changes, so the layers measure again. */
  layoutTick: number;
  /** Keeps the stages' current sizes for the exchange after a swap (set by the panel row). */
  rememberSizes: () => void;
}

export const useStageSlots = create<SlotState>()(() => ({
  slots: { main: null, chat: null },
  layoutTick: 0,
  rememberSizes: () => {},
}));

/** For a slot's ref: registers the element and answers the clean-up, which forgets only that element. */
export function stageSlotRef(stage: StageName) {
  return (element: HTMLElement | null) => {
    if (!element) return;
    const { slots } = useStageSlots.getState();
    useStageSlots.setState({ slots: { ...slots, [stage]: element } });
    return () => {
      const now = useStageSlots.getState().slots;
      if (now[stage] === element) useStageSlots.setState({ slots: { ...now, [stage]: null } });
    };
  };
}

export function layoutChanged(): void {
  useStageSlots.setState({ layoutTick: useStageSlots.getState().layoutTick + 1 });
}

/** The floating layer of a stage, for the drag that moves it. */
export const stageLayer = (stage: StageName): HTMLElement | null =>
  document.querySelector<HTMLElement>(`[data-stage-layer="${stage}"]`);
