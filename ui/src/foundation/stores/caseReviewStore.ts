// Running and finished reviews of cases, by case id.
import { create } from "zustand";

export interface CaseReview {
  text: string;
  running: boolean;
  /** Why the last run gave no critique; null when it did, or while it runs. */
  error?: string | null;
}

export interface CaseReviewState {
  byCase: Record<string, CaseReview>;
  clearAll: () => void;
}

export const useCaseReviewStore = create<CaseReviewState>()((set) => ({
  byCase: {},
  clearAll: () => set({ byCase: {} }),
}));
