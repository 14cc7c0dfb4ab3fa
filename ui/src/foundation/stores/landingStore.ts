// Where to land after joining a space, until the space is entered.
import { create } from "zustand";

export interface Landing {
  spaceId: string;
  target: string;
}

export interface LandingState {
  landing: Landing | null;
  setLanding: (landing: Landing | null) => void;
}

export const useLandingStore = create<LandingState>()((set) => ({
  landing: null,
  setLanding: (landing) => set({ landing }),
}));
