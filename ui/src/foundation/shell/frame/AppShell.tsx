// The window's frame: the title bar, the row of panels, the footer, and the
// two stages floating over their slots.
import { useUIStore } from "../../stores/uiStore";
import { FloatingStages } from "./FloatingStages";
import { useFrameReactions, useGraphLoadAfterSpaceChange, useWindowBlurTracking } from "./frameHooks";
import { PanelLayout } from "./PanelLayout";
import { TitleBar } from "./TitleBar";

export function AppShell() {
  useFrameReactions();
  useGraphLoadAfterSpaceChange();
  useWindowBlurTracking();
  const blurred = useUIStore((s) => s.windowBlurred);
  return (
    <div className={blurred ? "app blurred" : "app"}>
      <TitleBar title="Zelt" />
      <PanelLayout />
      <footer className="footer" />
      <FloatingStages />
    </div>
  );
}
