// The window's frame: the title bar, the row of panels, the footer, the two
// stages floating over their slots and the dialogs later features open over
// it; the keyboard and the zoom while shown.
import { useUIStore } from "../../stores/uiStore";
import { FloatingStages } from "./FloatingStages";
import { Footer } from "./Footer";
import { useFrameReactions, useGraphLoadAfterSpaceChange, useWindowBlurTracking } from "./frameHooks";
import { mountedFrameOverlays } from "./frameSlots";
import { useFrameKeys } from "./keyboard";
import { PanelLayout } from "./PanelLayout";
import { TitleBar } from "./TitleBar";

export function AppShell() {
  useFrameKeys();
  useFrameReactions();
  useGraphLoadAfterSpaceChange();
  useWindowBlurTracking();
  const blurred = useUIStore((s) => s.windowBlurred);
  return (
    <div className={blurred ? "app blurred" : "app"}>
      <TitleBar />
      <PanelLayout />
      <Footer />
      <FloatingStages />
      {mountedFrameOverlays().map((Overlay, i) => (
        <Overlay key={i} />
      ))}
    </div>
  );
}
