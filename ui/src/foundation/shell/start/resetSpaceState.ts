// Everything that belongs to one space, emptied when the space or the user changes.
import { clearQueryCache, clearWorkspaceTexts } from "../../data";
import { useCaseReviewStore } from "../../stores/caseReviewStore";
import { useChatInputStore } from "../../stores/chatInputStore";
import { useGraphStore } from "../../stores/graphStore";
import { useInvestigationStore } from "../../stores/investigationStore";
import { useLandingStore } from "../../stores/landingStore";
import { useSyncStore } from "../../stores/syncStore";
import { useTabStore } from "../../stores/tabStore";
import { useUIStore } from "../../stores/uiStore";
import { useWorkspaceTreeStore } from "../../stores/workspaceTreeStore";
import { signOutResets, spaceResets } from "./startHooks";

export interface ResetOptions {
  signedOut?: boolean;
}

export function resetSpaceState(options: ResetOptions = {}): void {
  clearQueryCache();
  useTabStore.setState({ tabs: [], activeTabId: null });
  useGraphStore.getState().resetForSpace();
  useInvestigationStore.setState({ activeInvestigationId: null, activationSource: "ui" });
  useCaseReviewStore.setState({ byCase: {} });
  useUIStore.setState({ pendingSessionId: null });
  useChatInputStore.setState({ input: "", mentions: [] });
  useWorkspaceTreeStore.setState({ expandedPaths: new Set() });
  clearWorkspaceTexts();
  useSyncStore.getState().resetForSpace();
  for (const reset of spaceResets.list()) reset();
  if (options.signedOut) {
    for (const reset of signOutResets.list()) reset();
    useLandingStore.setState({ landing: null });
  }
}
