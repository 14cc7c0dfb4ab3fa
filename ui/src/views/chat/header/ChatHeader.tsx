// The panel's head: the swap handle and title, then the session history,
// a new chat and closing the panel.
import { CloseIcon } from "../../../foundation/shell/frame/frameIcons";
import { SwapHandle } from "../../../foundation/shell/frame/SwapHandle";
import { HistoryIcon, NewChatIcon } from "../chatIcons";
import { CHAT_HISTORY, CLOSE_PANEL, NEW_CHAT, PANEL_TITLE } from "../chatTexts";

export interface ChatHeaderProps {
  historyOpen: boolean;
  onHistory: () => void;
  onNewChat: () => void;
  onClose: () => void;
}

export function ChatHeader({ historyOpen, onHistory, onNewChat, onClose }: ChatHeaderProps) {
  return (
    <header className="stage-header chat-header">
      <SwapHandle stage="chat" />
      <span className="stage-title chat-title">{PANEL_TITLE}</span>
      <span className="chat-header-tools">
        <button
          type="button"
          className="chat-icon-button"
          aria-label={CHAT_HISTORY}
          title={CHAT_HISTORY}
          aria-pressed={historyOpen}
          // Kept from the list's outside-click close, which would reopen it at once.
          onMouseDown={(e) => historyOpen && e.stopPropagation()}
          onClick={onHistory}
        >
          <HistoryIcon />
        </button>
        <button type="button" className="chat-icon-button" aria-label={NEW_CHAT} title={NEW_CHAT} onClick={onNewChat}>
          <NewChatIcon />
        </button>
        <button type="button" className="chat-icon-button" aria-label={CLOSE_PANEL} title={CLOSE_PANEL} onClick={onClose}>
          <CloseIcon />
        </button>
      </span>
    </header>
  );
}
