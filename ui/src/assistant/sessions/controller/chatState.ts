// What the chat controller holds for the panel: the conversation shown, the
// session behind it, what this visit did, and the panel's lists.
import { newId } from "../../../foundation/data";
import type { ChatMessage, ModelMode } from "../../chat/turnTypes";
import type { ChatAttachment, SessionListEntry, SessionRecap, SessionSummary } from "../types";

export const HOSTED_WINDOW = 200_000;

export interface ChatState {
  messages: ChatMessage[];
  /** A new id until the session is stored. */
  currentSessionId: string;
  sessionStored: boolean;
  titleSet: boolean;
  /** This visit added messages (the recap is written when it ends). */
  addedThisVisit: boolean;
  isLoading: boolean;
  error: string | null;
  notice: string | null;
  sessionCost: number;
  toolCallCount: number;
  sessions: SessionListEntry[];
  showHistory: boolean;
  modelMode: ModelMode;
  latestSummary: SessionSummary | null;
  /** 0 to 1. */
  contextFullness: number;
  contextWindow: number;
  pendingAttachments: ChatAttachment[];
  /** Files being written and registered right now. */
  attaching: number;
  sessionRecap: SessionRecap | null;
  /** The machine of a teaching thread. */
  equipmentKey: string | null;
}

export const initialChatState = (sessionId = newId()): ChatState => ({
  messages: [],
  currentSessionId: sessionId,
  sessionStored: false,
  titleSet: false,
  addedThisVisit: false,
  isLoading: false,
  error: null,
  notice: null,
  sessionCost: 0,
  toolCallCount: 0,
  sessions: [],
  showHistory: false,
  modelMode: "standard",
  latestSummary: null,
  contextFullness: 0,
  contextWindow: HOSTED_WINDOW,
  pendingAttachments: [],
  attaching: 0,
  sessionRecap: null,
  equipmentKey: null,
});

/** The fields of a visit to another session; the lists, the mode and the window stay. */
export const visitState = (sessionId: string): Partial<ChatState> => ({
  messages: [],
  currentSessionId: sessionId,
  sessionStored: false,
  titleSet: false,
  addedThisVisit: false,
  error: null,
  notice: null,
  sessionCost: 0,
  toolCallCount: 0,
  latestSummary: null,
  contextFullness: 0,
  pendingAttachments: [],
  equipmentKey: null,
});

/** The messages with each of `changed` put in place of the one with its id, or added at the end. */
export function upsertMessages(messages: readonly ChatMessage[], changed: readonly ChatMessage[]): ChatMessage[] {
  const out = [...messages];
  for (const message of changed) {
    const at = out.findIndex((m) => m.id === message.id);
    if (at >= 0) out[at] = message;
    else out.push(message);
  }
  return out;
}
