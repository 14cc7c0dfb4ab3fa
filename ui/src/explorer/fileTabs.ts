// The open tabs of workspace files follow their files: moved or renamed, a
// file's tab (and those of everything under a moved folder) opens again at the
// new path in its place; deleted, they close.
import { useTabStore, type Tab } from "../foundation/stores/tabStore";
import { workspaceTab } from "../markdown/links/openWorkspaceTab";
import { isSameOrInside } from "./entries";

const isFileTab = (tab: Tab) => (tab.type === "workspace-file" || tab.type === "workspace-view") && tab.entityId !== undefined;

const tabsUnder = (path: string) => useTabStore.getState().tabs.filter((tab) => isFileTab(tab) && isSameOrInside(tab.entityId!, path));

export function followMovedTabs(from: string, to: string): void {
  for (const tab of tabsUnder(from)) {
    const moved = to + tab.entityId!.slice(from.length);
    useTabStore.getState().morphTab(tab.id, workspaceTab(moved));
  }
}

export function closeTabsUnder(path: string): void {
  for (const tab of tabsUnder(path)) void useTabStore.getState().closeTab(tab.id);
}
