// The chat composer's text and mentions, shared with features that fill it.
import { create } from "zustand";

export interface Mention {
  kind: string;
  id: string;
  label: string;
}

export interface ChatInputState {
  input: string;
  mentions: Mention[];
  setInput: (input: string) => void;
  setMentions: (mentions: Mention[]) => void;
  clear: () => void;
}

export const useChatInputStore = create<ChatInputState>()((set) => ({
  input: "",
  mentions: [],
  setInput: (input) => set({ input }),
  setMentions: (mentions) => set({ mentions }),
  clear: () => set({ input: "", mentions: [] }),
}));
