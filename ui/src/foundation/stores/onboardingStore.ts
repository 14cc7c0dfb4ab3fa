// Whether the chat was already opened once for the first document.
import { create } from "zustand";

import { readJson, STORAGE_KEYS, writeJson } from "../shell/page/storage";

export interface OnboardingState {
  chatAutoOpened: boolean;
  markChatAutoOpened: () => void;
}

function storedChatAutoOpened(): boolean {
  const stored = readJson<unknown>(STORAGE_KEYS.onboarding, null);
  return stored !== null && typeof stored === "object" && (stored as { chatAutoOpened?: unknown }).chatAutoOpened === true;
}

export const useOnboardingStore = create<OnboardingState>()((set) => ({
  chatAutoOpened: storedChatAutoOpened(),
  markChatAutoOpened: () => {
    writeJson(STORAGE_KEYS.onboarding, { chatAutoOpened: true });
    set({ chatAutoOpened: true });
  },
}));
