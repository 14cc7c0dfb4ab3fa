// The links the application was opened with, the latest batch in the order
// the system handed them over; which of them is an invitation is read by the
// joining views, which empty the list once they took one.
import { create } from "zustand";

export interface JoinLinkState {
  links: readonly string[];
  setLinks: (links: readonly string[]) => void;
}

export const useJoinLinkStore = create<JoinLinkState>()((set) => ({
  links: [],
  setLinks: (links) => set({ links }),
}));
