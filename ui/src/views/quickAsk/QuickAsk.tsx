// Quick ask over the frame once someone is signed in, made anew for each
// space so a new space starts with a closed, empty dialog.
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { QuickAskDialog } from "./QuickAskDialog";

export function QuickAsk() {
  const space = useSpaceStore((s) => s.orgId);
  return space ? <QuickAskDialog key={space} /> : null;
}
