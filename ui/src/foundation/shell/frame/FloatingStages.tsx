// The two stages' content, each drawn once and rebuilt only when the space changes.
import { useSpaceStore } from "../../stores/spaceStore";
import { ChatStage } from "./ChatStage";
import { FloatingStage } from "./FloatingStage";
import { MainStage } from "./MainStage";

export function FloatingStages() {
  const space = useSpaceStore((s) => s.orgId);
  return (
    <>
      <FloatingStage stage="main">
        <MainStage key={space} />
      </FloatingStage>
      <FloatingStage stage="chat">
        <ChatStage key={space} />
      </FloatingStage>
    </>
  );
}
