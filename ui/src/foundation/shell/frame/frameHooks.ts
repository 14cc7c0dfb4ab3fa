// What the frame keeps doing while it is shown: the graph load after a space
// change, the window's focus, and the reactions later features install.
import { useEffect } from "react";

import { EVENTS, subscribe, type WindowFocusChanged } from "../../native";
import { useGraphStore } from "../../stores/graphStore";
import { useSpaceStore } from "../../stores/spaceStore";
import { useUIStore } from "../../stores/uiStore";
import { frameReactions } from "../start/startHooks";

export const GRAPH_LOAD_DELAY_MS = 1500;

/** Loads the graph 1,500 ms after the space is set or changes; a newer change cancels the wait. */
export function useGraphLoadAfterSpaceChange(): void {
  const space = useSpaceStore((s) => s.orgId);
  useEffect(() => {
    if (!space) return;
    const timer = setTimeout(() => {
      void useGraphStore.getState().loadGraph();
    }, GRAPH_LOAD_DELAY_MS);
    return () => clearTimeout(timer);
  }, [space]);
}

/** `windowBlurred` from the page's focus and blur, and from the shell's focus changes of "main". */
export function useWindowBlurTracking(): void {
  useEffect(() => {
    const { setWindowBlurred } = useUIStore.getState();
    const onFocus = () => setWindowBlurred(false);
    const onBlur = () => setWindowBlurred(true);
    window.addEventListener("focus", onFocus);
    window.addEventListener("blur", onBlur);
    const stop = subscribe<WindowFocusChanged>(EVENTS.windowFocusChanged, (e) => {
      if (e.payload?.label === "main") setWindowBlurred(!e.payload.focused);
    });
    return () => {
      window.removeEventListener("focus", onFocus);
      window.removeEventListener("blur", onBlur);
      stop();
    };
  }, []);
}

/** The landing after a join and the membership reactions, while the frame is shown. */
export function useFrameReactions(): void {
  useEffect(() => {
    const cleanups = frameReactions.list().map((install) => install());
    return () => cleanups.forEach((c) => c?.());
  }, []);
}
