// What the case views' tests share: the natively prepared database behind
// the fake bridge with the user signed in, cases written straight into it,
// a fixed clock, and the views drawn with the window's query cache and toasts.
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render } from "@testing-library/react";
import type { Database } from "better-sqlite3";
import type { ReactNode } from "react";
import { Toaster } from "sonner";
import { vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { useCaseReviewStore } from "../../../foundation/stores/caseReviewStore";
import { useChatInputStore } from "../../../foundation/stores/chatInputStore";
import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import { addMe, addSpace, insertRow, ME, signIn, signOut, TEAM } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { useCurrentProfile } from "../../../workflow/currentProfile";
import { DEFAULT_PROFILE, type WorkflowProfile } from "../../../workflow/profile";

export const NOW = Date.UTC(2026, 5, 1, 9);
const DAY = 86_400_000;

/** The stored form of a time `days` before now (and `hours` more). */
export const daysAgo = (days: number, hours = 0): string => new Date(NOW - days * DAY - hours * 3_600_000).toISOString();

export interface CaseViewBench {
  db: Database;
  bridge: FakeBridge;
}

export function openCaseViewBench(): CaseViewBench {
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
  const { db, bridge } = installSqlBridge();
  addMe(db);
  signIn();
  useCurrentProfile.setState({ current: DEFAULT_PROFILE });
  return { db, bridge };
}

export function closeCaseViewBench(): void {
  cleanup();
  queryClient.clear();
  uninstallFakeBridge();
  signOut();
  useTabStore.setState({ tabs: [], activeTabId: null });
  useInvestigationStore.setState({ activeInvestigationId: null, activationSource: "ui" });
  useCaseReviewStore.setState({ byCase: {} });
  useChatInputStore.getState().clear();
  useUIStore.setState({ chatPanelOpen: false });
  useCurrentProfile.setState({ current: DEFAULT_PROFILE });
  vi.useRealTimers();
}

/** A case row: in the personal space, made by the user, titled by its id unless told. */
export function caseRow(db: Database, row: Record<string, unknown> & { id: string }): string {
  insertRow(db, "investigations", { org_id: ME, title: row.id, created_by: ME, ...row });
  return row.id;
}

/** Enters the team space, with its members (user id to name; `removed` ones have left). */
export function enterTeam(db: Database, members: Record<string, string>, removed: string[] = []): void {
  addSpace(db, TEAM);
  insertRow(db, "space_members", { space_id: TEAM, user_id: ME, role: "owner", display_name: "Me", status: "active" });
  for (const [id, name] of Object.entries(members))
    insertRow(db, "space_members", { space_id: TEAM, user_id: id, display_name: name, status: removed.includes(id) ? "removed" : "active" });
  useSpaceStore.getState().setCurrentSpace(TEAM, "team");
}

export function useProfile(profile: Partial<WorkflowProfile>): void {
  useCurrentProfile.setState({ current: { ...DEFAULT_PROFILE, id: "p", isActive: true, profile: { ...DEFAULT_PROFILE.profile, ...profile } } });
}

export function renderView(node: ReactNode) {
  return render(
    <QueryClientProvider client={queryClient}>
      {node}
      <Toaster />
    </QueryClientProvider>,
  );
}

/** Lets the reads and writes of the bridge answer. */
export const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));

/** Waits a few turns for the view to settle after a write. */
export async function settle(turns = 6): Promise<void> {
  for (let i = 0; i < turns; i++) await flush();
}

/** The button whose text is exactly `name`. */
export const button = (name: string, within: ParentNode = document.body) =>
  [...within.querySelectorAll("button")].find((b) => b.textContent?.trim() === name) as HTMLButtonElement | undefined;
