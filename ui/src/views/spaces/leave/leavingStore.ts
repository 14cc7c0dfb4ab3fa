// The team spaces being left right now. While one is, the switcher's menu
// stays open and the membership check passes over that space, which is about
// to disappear from the user's spaces by the leave itself.
import { create } from "zustand";

export interface LeavingState {
  leaving: ReadonlySet<string>;
  markLeaving: (spaceId: string, on: boolean) => void;
}

export const useLeavingStore = create<LeavingState>()((set, get) => ({
  leaving: new Set(),
  markLeaving: (spaceId, on) => {
    const next = new Set(get().leaving);
    if (on) next.add(spaceId);
    else next.delete(spaceId);
    set({ leaving: next });
  },
}));

export const isLeaving = (spaceId?: string): boolean => {
  const { leaving } = useLeavingStore.getState();
  return spaceId === undefined ? leaving.size > 0 : leaving.has(spaceId);
};
