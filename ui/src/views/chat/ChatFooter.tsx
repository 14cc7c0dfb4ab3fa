// The line between the conversation and the composer: "Thinking…" (or the
// chat's notice) while the assistant works with nothing shown yet, and the
// error in red.
import { ActivityIndicator } from "../../activity";
import { THINKING } from "./chatTexts";

export interface ChatFooterProps {
  working: boolean;
  notice: string | null;
  error: string | null;
}

export function ChatFooter({ working, notice, error }: ChatFooterProps) {
  if (!working && !notice && !error) return null;
  return (
    <div className="chat-footer" aria-live="polite">
      {(working || notice) && (
        <div className="chat-working">
          {working && <ActivityIndicator state="working" size={20} label={THINKING} className="chat-working-animation" />}
          <span>{notice ?? THINKING}</span>
        </div>
      )}
      {error && (
        <p className="chat-error" role="alert">
          {error}
        </p>
      )}
    </div>
  );
}
