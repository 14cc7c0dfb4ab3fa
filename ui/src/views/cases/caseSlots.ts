// What the case views leave to another feature: the dialog that hands a case
// to a colleague (joining and invitations). It is set once before the frame
// is drawn; until then the buttons that open it are not shown.
import type { ComponentType } from "react";

export interface CaseHandOver {
  kind: "stuck_case" | "solved_case";
  caseId: string;
  title: string;
  equipmentKey: string | null;
}

export interface CaseHandOverDialogProps {
  moment: CaseHandOver;
  onClose: () => void;
}

let handOverDialog: ComponentType<CaseHandOverDialogProps> | null = null;

export function setCaseHandOverDialog(view: ComponentType<CaseHandOverDialogProps> | null): void {
  handOverDialog = view;
}

export const mountedCaseHandOverDialog = (): ComponentType<CaseHandOverDialogProps> | null => handOverDialog;
