// The chat composer's text and mentions, shared with features that fill it.
import { create } from "zustand";

export type MentionType = "workspace-file" | "kb-node" | "investigation";

/** A workspace file, knowledge node or case tagged in the composer with "@". */
export interface Mention {
  type: MentionType;
  id: string;
  title: string;
  /** The path, node type or case status. */
  subtitle: string;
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
