// A workspace document handed to the knowledge base through the intake: at
// most one attempt per file at a time, an outcome that arrives after the user
// switched spaces is dropped, and the strip of unread documents is refreshed.
// A file the knowledge base now holds carries the tree's "KB" badge.
import { toast } from "sonner";

import { failureMessage, queryClient, queryKeys } from "../foundation/data";
import { openDocumentTab } from "../foundation/stores/documentTabs";
import { useSpaceStore } from "../foundation/stores/spaceStore";
import { useWorkspaceTreeStore } from "../foundation/stores/workspaceTreeStore";
import { intakeWorkspaceFile, type IntakeOutcome } from "../knowledge/intake";
import { lastSegment } from "./entries";
import { EXPLORER_TEXTS } from "./explorerTexts";
import { NOT_IN_KNOWLEDGE_FAMILY } from "./notInKnowledge";

const underWay = new Set<string>();

function tell(outcome: IntakeOutcome, path: string, fileName: string): void {
  if (outcome.kind !== "elsewhere") useWorkspaceTreeStore.getState().markPublished(path);
  switch (outcome.kind) {
    case "added":
      openDocumentTab(outcome.documentId, fileName);
      // The document lists show the new document too.
      void queryClient.invalidateQueries({ queryKey: queryKeys.kbDocuments.all });
      return;
    case "known":
      toast(EXPLORER_TEXTS.alreadyKnown(outcome.name), {
        action: { label: EXPLORER_TEXTS.open, onClick: () => openDocumentTab(outcome.documentId, outcome.name) },
      });
      return;
    case "elsewhere":
      toast(EXPLORER_TEXTS.readElsewhere(outcome.machine, outcome.name));
      return;
  }
}

export async function addWorkspaceFileToKnowledge(file: { path: string; size: number }): Promise<void> {
  const { orgId: space, currentUserId } = useSpaceStore.getState();
  const key = JSON.stringify([space, file.path]);
  if (!space || underWay.has(key)) return;
  underWay.add(key);
  const fileName = lastSegment(file.path);
  try {
    const outcome = await intakeWorkspaceFile({ orgId: space, userId: currentUserId || null, path: file.path, size: file.size });
    if (useSpaceStore.getState().orgId === space) tell(outcome, file.path, fileName);
  } catch (e) {
    if (useSpaceStore.getState().orgId === space) toast.error(EXPLORER_TEXTS.addFailed(fileName, failureMessage(e)));
  } finally {
    underWay.delete(key);
    await queryClient.invalidateQueries({ queryKey: NOT_IN_KNOWLEDGE_FAMILY });
  }
}
