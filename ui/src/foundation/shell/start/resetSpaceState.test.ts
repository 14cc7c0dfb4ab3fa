import { afterEach, describe, expect, it } from "vitest";

import { cachedWorkspaceText, queryClient } from "../../data";
import type { SyncRunReport } from "../../native";
import { useCaseReviewStore } from "../../stores/caseReviewStore";
import { useChatInputStore } from "../../stores/chatInputStore";
import { GRAPH_DEFAULTS, useGraphStore } from "../../stores/graphStore";
import { useInvestigationStore } from "../../stores/investigationStore";
import { useLandingStore } from "../../stores/landingStore";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "../../stores/syncStore";
import { useTabStore } from "../../stores/tabStore";
import { useUIStore } from "../../stores/uiStore";
import { useWorkspaceTreeStore } from "../../stores/workspaceTreeStore";
import { resetSpaceState } from "./resetSpaceState";
import { signOutResets, spaceResets } from "./startHooks";

const removers: Array<() => void> = [];
afterEach(() => removers.splice(0).forEach((r) => r()));

const KNOWLEDGE = { nodes: 1, documents: 1, cases: 0, machines: 1, shared_documents: 0 };

/** Every per-space store as a space leaves it. */
function fillEverything() {
  queryClient.setQueryData(["kb-nodes", "list", {}], [{ id: "n1" }]);
  useTabStore.setState({ tabs: [{ id: "doc-1", type: "kb-document", title: "Manual", isPreview: false, isDirty: false }], activeTabId: "doc-1" });
  const graph = { nodes: [], edges: [] };
  useGraphStore.setState({ rawData: graph, filteredData: graph, selectedNodeId: "n1", searchQuery: "rf", mode: "search", colorMode: "document" });
  useInvestigationStore.setState({ activeInvestigationId: "case-1", activationSource: "chat" });
  useCaseReviewStore.setState({ byCase: { "case-1": { text: "…", running: true } } });
  useUIStore.setState({ pendingSessionId: "s-1", sidebarOpen: false });
  useChatInputStore.setState({ input: "half a question", mentions: [{ type: "kb-node", id: "n1", title: "Pump", subtitle: "part" }] });
  useWorkspaceTreeStore.setState({ expandedPaths: new Set(["notes"]) });
  const noChanges = { rows: [], folded: {}, left_out: 0 };
  useSyncStore.setState({
    status: { config: null, has_token: false, machine: null, machines: [] },
    lastError: "offline",
    needsReload: true,
    changes: { incoming: noChanges, outgoing: noChanges, head: null, fetched_at: null },
    loadingChanges: true,
    lastCycle: { mode: "sync" } as SyncRunReport,
    joinChoice: { space: "t", remote: KNOWLEDGE, local: KNOWLEDGE },
    statuses: { t: { space_id: "t", state: "idle" } },
  });
  useLandingStore.setState({ landing: { spaceId: "t", target: { kind: "case", id: "c1" } } });
}

const cachedTextIsGone = async () => (await cachedWorkspaceText("t", "a.md", async () => "new")) === "new";

describe("resetting a space's state", () => {
  it("empties every listed store and clears the query cache", async () => {
    fillEverything();
    await cachedWorkspaceText("t", "a.md", async () => "old");
    let focusReset = 0;
    removers.push(spaceResets.add(() => void focusReset++));
    resetSpaceState();
    expect(queryClient.getQueryCache().getAll()).toHaveLength(0);
    expect(useTabStore.getState()).toMatchObject({ tabs: [], activeTabId: null });
    // The colour mode is the user's choice and stays; a pending search answer no longer counts.
    const { searchGeneration, ...graphFields } = GRAPH_DEFAULTS;
    expect(useGraphStore.getState()).toMatchObject({ ...graphFields, colorMode: "document" });
    expect(useGraphStore.getState().searchGeneration).toBeGreaterThan(searchGeneration);
    expect(useInvestigationStore.getState()).toMatchObject({ activeInvestigationId: null, activationSource: "ui" });
    expect(useCaseReviewStore.getState().byCase).toEqual({});
    expect(useUIStore.getState().pendingSessionId).toBeNull();
    expect(useChatInputStore.getState()).toMatchObject({ input: "", mentions: [] });
    expect(useWorkspaceTreeStore.getState().expandedPaths.size).toBe(0);
    expect(useSyncStore.getState()).toMatchObject({ ...SYNC_SPACE_DEFAULTS });
    expect(focusReset).toBe(1);
    expect(await cachedTextIsGone()).toBe(true);
    // Not the space's: the window's layout, the other spaces' statuses, a pending landing.
    expect(useUIStore.getState().sidebarOpen).toBe(false);
    expect(Object.keys(useSyncStore.getState().statuses)).toEqual(["t"]);
    expect(useLandingStore.getState().landing).not.toBeNull();
  });

  it("signed out, it also forgets the chat drafts and the pending landing", () => {
    fillEverything();
    let draftsForgotten = 0;
    removers.push(signOutResets.add(() => void draftsForgotten++));
    resetSpaceState();
    expect(draftsForgotten).toBe(0);
    resetSpaceState({ signedOut: true });
    expect(draftsForgotten).toBe(1);
    expect(useLandingStore.getState().landing).toBeNull();
  });
});
