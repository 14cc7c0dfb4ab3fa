// Running and finished reviews of cases, by case id.
import { create } from "zustand";

export interface CaseReview {
  text: string;
  running: boolean;
}

export interface CaseReviewState {
  byCase: Record<string, CaseReview>;
  clearAll: () => void;
}

export const useCaseReviewStore = create<CaseReviewState>()((set) => ({
  byCase: {},
  clearAll: () => set({ byCase: {} }),
}));
