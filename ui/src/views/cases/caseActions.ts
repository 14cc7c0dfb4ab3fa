// Starting, opening and deleting a case from the window.
import { toast } from "sonner";

import { caseChanged, caseTabId, createInvestigation, deleteInvestigation, openCaseTab } from "../../assistant/cases";
import { errorText } from "../../foundation/native";
import { useInvestigationStore } from "../../foundation/stores/investigationStore";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { useTabStore } from "../../foundation/stores/tabStore";
import { useUIStore } from "../../foundation/stores/uiStore";
import { LIST_TEXTS, startFailed } from "./caseTexts";

/** Makes the case the active one and opens its tab. */
export function openCase(id: string, title: string): void {
  useInvestigationStore.getState().setActiveInvestigation(id, "ui");
  openCaseTab(id, title);
}

/**
 * A new case in the current space for the current user, made active, its tab
 * open and the chat panel with it; answers its id, or null after the failure
 * toast.
 */
export async function startInvestigation(title: string): Promise<string | null> {
  const { orgId, currentUserId } = useSpaceStore.getState();
  const trimmed = title.trim();
  try {
    const id = await createInvestigation(orgId, currentUserId, trimmed);
    caseChanged();
    openCase(id, trimmed);
    useUIStore.getState().setChatPanelOpen(true);
    return id;
  } catch (e) {
    toast.error(startFailed(errorText(e)));
    return null;
  }
}

/** Deletes the case with its sub-cases; its tab closes and it stops being the active case. */
export async function deleteCase(id: string): Promise<void> {
  try {
    await deleteInvestigation(useSpaceStore.getState().orgId, id);
  } catch (e) {
    toast.error(LIST_TEXTS.deleteFailed(errorText(e)));
    return;
  }
  const active = useInvestigationStore.getState();
  if (active.activeInvestigationId === id) active.setActiveInvestigation(null);
  useTabStore.getState().closeTab(caseTabId(id));
  caseChanged();
}
