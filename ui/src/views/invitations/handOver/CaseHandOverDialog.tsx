// The hand-over as the case tab opens it: a case in the personal space goes on
// to the share dialog over the frame, since cases go to a team with their
// machine.
import type { CaseHandOverDialogProps } from "../../cases";
import { openShareMachine } from "./HandOffDialogs";
import { HandOverDialog } from "./HandOverDialog";

export function CaseHandOverDialog({ moment, onClose }: CaseHandOverDialogProps) {
  return (
    <HandOverDialog
      moment={moment}
      onClose={onClose}
      onShare={(machine) => {
        onClose();
        openShareMachine(machine);
      }}
    />
  );
}
