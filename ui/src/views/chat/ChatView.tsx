// The chat panel over one conversation: the head with its session list and
// the count of actions, the messages (or the empty chat with its recap and
// starter), the working line, the way to connect a model where this build
// needs one, and the composer.
import { useCallback, useEffect } from "react";

import type { ChatMessage } from "../../assistant/chat";
import type { UseChat } from "../../assistant/sessions";
import { useChatInputStore } from "../../foundation/stores/chatInputStore";
import { useUIStore } from "../../foundation/stores/uiStore";
import { ConnectModelNotice, useConnectNoticeInViews } from "../common/ConnectModelNotice";
import { useModelMissing } from "../common/ownModelConnection";
import { ChatFooter } from "./ChatFooter";
import { actionsText } from "./chatTexts";
import { Composer } from "./composer/Composer";
import { EmptyChat } from "./empty/EmptyChat";
import { ChatHeader } from "./header/ChatHeader";
import { SessionList } from "./header/SessionList";
import { workingUnseen } from "./messages/chatRows";
import { MessageList } from "./messages/MessageList";
import "./chat.css";

export function ChatView({ chat }: { chat: UseChat }) {
  const pendingSession = useUIStore((s) => s.pendingSessionId);
  const modelMissing = useModelMissing();
  const noticeInViews = useConnectNoticeInViews();
  const { loadSession, toggleHistory, showHistory } = chat;

  // Another view asked for a session (a case's conversation, say).
  useEffect(() => {
    if (!pendingSession) return;
    useUIStore.getState().clearPendingSession();
    void loadSession(pendingSession);
  }, [pendingSession, loadSession]);

  const closeHistory = useCallback(() => {
    if (showHistory) void toggleHistory();
  }, [showHistory, toggleHistory]);

  const openSession = (id: string) => {
    closeHistory();
    void loadSession(id);
  };

  const confirm = (message: ChatMessage, allow: boolean) => chat.confirmTool(message.id, message.toolCalls?.[0], { allow });
  const cancel = (message: ChatMessage) => chat.cancelTool(message.id);

  return (
    <div className="chat-panel">
      <ChatHeader
        historyOpen={chat.showHistory}
        onHistory={() => void chat.toggleHistory()}
        onNewChat={() => {
          closeHistory();
          useChatInputStore.getState().clear();
          void chat.clearChat();
        }}
        onClose={() => useUIStore.getState().toggleChatPanel()}
      />
      {chat.toolCallCount > 0 && <div className="chat-actions">{actionsText(chat.toolCallCount)}</div>}
      <div className="chat-body">
        {chat.showHistory && (
          <SessionList
            sessions={chat.sessions}
            currentSessionId={chat.currentSessionId}
            onOpen={openSession}
            onRename={(id, title) => void chat.renameSession(id, title)}
            onDelete={(id) => void chat.deleteSession(id)}
            onClose={closeHistory}
          />
        )}
        {chat.messages.length === 0 ? (
          <EmptyChat recap={chat.sessionRecap} onOpenRecap={openSession} onDismissRecap={() => void chat.dismissRecap()} />
        ) : (
          <MessageList
            key={chat.currentSessionId}
            messages={chat.messages}
            condensedUpTo={chat.latestSummary?.upToMessageId ?? null}
            busy={chat.isLoading}
            onEdit={(id, text) => void chat.editAndResend(id, text)}
            onRetry={(id) => void chat.retryQuestion(id)}
            onConfirm={confirm}
            onCancel={cancel}
          />
        )}
      </div>
      <ChatFooter working={chat.isLoading && workingUnseen(chat.messages)} notice={chat.notice} error={chat.error} />
      {modelMissing && !noticeInViews && (
        <div className="chat-connect">
          <ConnectModelNotice compact givesWay />
        </div>
      )}
      <Composer chat={chat} />
    </div>
  );
}
