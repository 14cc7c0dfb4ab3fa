// The latest link the application was opened with; what it means is read by
// the joining views.
import { create } from "zustand";

export interface JoinLinkState {
  link: string | null;
  setLink: (link: string | null) => void;
}

export const useJoinLinkStore = create<JoinLinkState>()((set) => ({
  link: null,
  setLink: (link) => set({ link }),
}));
