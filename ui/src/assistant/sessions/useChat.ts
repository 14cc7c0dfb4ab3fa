// The chat controller as a React hook: the conversation the chat panel shows
// and every operation on it. One controller per mounted panel; the turn of a
// panel that closed goes on in the background and stores what it makes.
import { useEffect, useMemo, useState, useSyncExternalStore } from "react";

import { useSettingsStore } from "../../foundation/stores/settingsStore";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { chatLog } from "../chat/chatLog";
import type { ChatMention, ChatMessage, ModelMode } from "../chat/turnTypes";
import { setIngestSettledReceiver, type IngestSettled } from "../tools";
import type { ToolCall } from "../tools/types";
import { attachFile, removeAttachment, type AttachedFile } from "./controller/attachmentOps";
import { cancelTool, confirmTool } from "./controller/cardDecisions";
import { ChatController } from "./controller/ChatController";
import { editAndResend } from "./controller/editAndResend";
import { retryQuestion } from "./controller/retryQuestion";
import { sendMessage } from "./controller/sendMessage";
import {
  clearChat,
  deleteSession,
  dismissRecap,
  enterSpace,
  loadSession,
  notifyIngestSettled,
  refreshContextWindow,
  renameSession,
  setModelMode,
  toggleHistory,
} from "./controller/sessionOps";
import type { ChatAttachment, SessionListEntry, SessionRecap, SessionSummary } from "./types";

export interface UseChat {
  messages: ChatMessage[];
  currentSessionId: string;
  isLoading: boolean;
  error: string | null;
  sessionCost: number;
  toolCallCount: number;
  sessions: SessionListEntry[];
  showHistory: boolean;
  sendMessage: (text: string, mentions?: readonly ChatMention[]) => Promise<void>;
  stopStreaming: () => void;
  confirmTool: (messageId: string, toolCall?: ToolCall, options?: { allow?: boolean }) => Promise<void>;
  cancelTool: (messageId: string) => Promise<void>;
  notifyIngestSettled: (key: string, settled: IngestSettled) => Promise<void>;
  clearChat: () => Promise<void>;
  loadSession: (sessionId: string) => Promise<void>;
  toggleHistory: () => Promise<void>;
  modelMode: ModelMode;
  setModelMode: (mode: ModelMode) => Promise<void>;
  latestSummary: SessionSummary | null;
  contextFullness: number;
  contextWindow: number;
  notice: string | null;
  pendingAttachments: ChatAttachment[];
  pendingAttachmentsBusy: boolean;
  attachFile: (file: AttachedFile) => Promise<ChatAttachment | null>;
  removeAttachment: (attachmentId: string) => Promise<void>;
  sessionRecap: SessionRecap | null;
  dismissRecap: () => Promise<void>;
  editAndResend: (messageId: string, text: string) => Promise<void>;
  /** Asks the conversation's last question again when it was not answered. */
  retryQuestion: (messageId: string) => Promise<void>;
  deleteSession: (sessionId: string) => Promise<void>;
  renameSession: (sessionId: string, title: string) => Promise<void>;
}

/** The controller that receives the recording notices: the one mounted last. */
let receiving: ChatController | null = null;

export function useChat(): UseChat {
  const [controller] = useState(() => new ChatController());
  const state = useSyncExternalStore(controller.subscribe, controller.getState, controller.getState);
  const userId = useSpaceStore((s) => s.currentUserId);
  const spaceId = useSpaceStore((s) => s.orgId);
  const ownModel = useSettingsStore((s) => s.useOwnModel);

  useEffect(() => {
    void enterSpace(controller);
  }, [controller, userId, spaceId]);

  useEffect(() => {
    refreshContextWindow(controller).catch((e) => chatLog.warn("the context window could not be read", e));
  }, [controller, ownModel]);

  useEffect(() => {
    receiving = controller;
    setIngestSettledReceiver((key, settled) => void notifyIngestSettled(controller, key, settled));
    return () => {
      if (receiving !== controller) return;
      receiving = null;
      setIngestSettledReceiver(null);
    };
  }, [controller]);

  const operations = useMemo(
    () => ({
      sendMessage: (text: string, mentions: readonly ChatMention[] = []) => sendMessage(controller, text, mentions),
      stopStreaming: controller.stopStreaming,
      confirmTool: (messageId: string, toolCall?: ToolCall, options?: { allow?: boolean }) => confirmTool(controller, messageId, toolCall, options),
      cancelTool: (messageId: string) => cancelTool(controller, messageId),
      notifyIngestSettled: (key: string, settled: IngestSettled) => notifyIngestSettled(controller, key, settled),
      clearChat: () => clearChat(controller),
      loadSession: (sessionId: string) => loadSession(controller, sessionId),
      toggleHistory: () => toggleHistory(controller),
      setModelMode: (mode: ModelMode) => setModelMode(controller, mode),
      attachFile: (file: AttachedFile) => attachFile(controller, file),
      removeAttachment: (attachmentId: string) => removeAttachment(controller, attachmentId),
      dismissRecap: () => dismissRecap(controller),
      editAndResend: (messageId: string, text: string) => editAndResend(controller, messageId, text),
      retryQuestion: (messageId: string) => retryQuestion(controller, messageId),
      deleteSession: (sessionId: string) => deleteSession(controller, sessionId),
      renameSession: (sessionId: string, title: string) => renameSession(controller, sessionId, title),
    }),
    [controller],
  );

  return {
    messages: state.messages,
    currentSessionId: state.currentSessionId,
    isLoading: state.isLoading,
    error: state.error,
    sessionCost: state.sessionCost,
    toolCallCount: state.toolCallCount,
    sessions: state.sessions,
    showHistory: state.showHistory,
    modelMode: state.modelMode,
    latestSummary: state.latestSummary,
    contextFullness: state.contextFullness,
    contextWindow: state.contextWindow,
    notice: state.notice,
    pendingAttachments: state.pendingAttachments,
    pendingAttachmentsBusy: state.attaching > 0 || state.pendingAttachments.some((a) => a.status === "extracting"),
    sessionRecap: state.sessionRecap,
    ...operations,
  };
}
