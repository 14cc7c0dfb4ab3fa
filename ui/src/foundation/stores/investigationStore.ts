// Which troubleshooting case is active, and who made it so.
import { create } from "zustand";

export type ActivationSource = "ui" | "chat";

export interface InvestigationState {
  activeInvestigationId: string | null;
  activationSource: ActivationSource;
  setActiveInvestigation: (id: string | null, source?: ActivationSource) => void;
}

export const useInvestigationStore = create<InvestigationState>()((set) => ({
  activeInvestigationId: null,
  activationSource: "ui",
  setActiveInvestigation: (activeInvestigationId, activationSource = "ui") => set({ activeInvestigationId, activationSource }),
}));
