// Where to land after joining a space: the case or machine the invitation
// named, until the landing has opened it or given up.
import { create } from "zustand";

export type LandingTarget = { kind: "case"; id: string } | { kind: "machine"; key: string };

export interface Landing {
  spaceId: string;
  target: LandingTarget;
}

export interface LandingState {
  landing: Landing | null;
  setLanding: (landing: Landing | null) => void;
}

export const useLandingStore = create<LandingState>()((set) => ({
  landing: null,
  setLanding: (landing) => set({ landing }),
}));
