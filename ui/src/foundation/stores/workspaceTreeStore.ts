// The workspace explorer's open folders (emptied with the space's other
// state), and the file paths marked published, kept in local storage.
import { create } from "zustand";

import { readJson, STORAGE_KEYS, writeJson } from "../shell/page/storage";

export interface WorkspaceTreeState {
  expandedPaths: Set<string>;
  publishedPaths: Set<string>;
  toggleExpanded: (path: string) => void;
  setExpanded: (path: string, open: boolean) => void;
  markPublished: (path: string) => void;
  collapseAll: () => void;
}

function storedPublished(): Set<string> {
  const stored = readJson<unknown>(STORAGE_KEYS.wsPublished, []);
  return new Set(Array.isArray(stored) ? stored.filter((p): p is string => typeof p === "string") : []);
}

export const useWorkspaceTreeStore = create<WorkspaceTreeState>()((set, get) => ({
  expandedPaths: new Set(),
  publishedPaths: storedPublished(),
  toggleExpanded: (path) => get().setExpanded(path, !get().expandedPaths.has(path)),
  setExpanded: (path, open) => {
    const current = get().expandedPaths;
    if (current.has(path) === open) return;
    const next = new Set(current);
    if (open) next.add(path);
    else next.delete(path);
    set({ expandedPaths: next });
  },
  markPublished: (path) => {
    const current = get().publishedPaths;
    if (current.has(path)) return;
    const next = new Set(current).add(path);
    set({ publishedPaths: next });
    writeJson(STORAGE_KEYS.wsPublished, [...next]);
  },
  collapseAll: () => set({ expandedPaths: new Set() }),
}));
