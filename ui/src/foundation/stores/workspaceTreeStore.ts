// The workspace explorer's open folders, and the paths marked published.
import { create } from "zustand";

import { readJson, STORAGE_KEYS } from "../shell/page/storage";

export interface WorkspaceTreeState {
  expandedPaths: Set<string>;
  publishedPaths: string[];
  collapseAll: () => void;
}

function storedPublished(): string[] {
  const stored = readJson<unknown>(STORAGE_KEYS.wsPublished, []);
  return Array.isArray(stored) ? stored.filter((p): p is string => typeof p === "string") : [];
}

export const useWorkspaceTreeStore = create<WorkspaceTreeState>()((set) => ({
  expandedPaths: new Set(),
  publishedPaths: storedPublished(),
  collapseAll: () => set({ expandedPaths: new Set() }),
}));
