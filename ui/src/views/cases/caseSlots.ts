// What the case views leave to other features: the dialog that hands a case
// to a colleague (joining and invitations), and the recently-deleted dialog
// (the space views). Each is set once before the frame is drawn; until then
// the buttons that open them are not shown.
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
let recentlyDeletedOpener: (() => void) | null = null;

export function setCaseHandOverDialog(view: ComponentType<CaseHandOverDialogProps> | null): void {
  handOverDialog = view;
}

export const mountedCaseHandOverDialog = (): ComponentType<CaseHandOverDialogProps> | null => handOverDialog;

/** What "Recently deleted" under the case list opens. */
export function setRecentlyDeletedOpener(open: (() => void) | null): void {
  recentlyDeletedOpener = open;
}

export const mountedRecentlyDeletedOpener = (): (() => void) | null => recentlyDeletedOpener;
