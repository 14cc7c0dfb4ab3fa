// A chat without messages: the recap of the previous session when one is on
// offer, the line that says what to ask, and one starter question chosen by
// what the space holds, which fills the input.
import { useQuery } from "@tanstack/react-query";

import type { SessionRecap } from "../../../assistant/sessions";
import { useChatInputStore } from "../../../foundation/stores/chatInputStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { ChatIcon } from "../../../foundation/shell/frame/frameIcons";
import { DISMISS, EMPTY_CHAT, OPEN_PREVIOUS_SESSION, recapText } from "../chatTexts";
import { recapAge } from "./recapAge";
import { readStarterFacts, starterQuestion } from "./starterQuestion";

export interface EmptyChatProps {
  recap: SessionRecap | null;
  onOpenRecap: (sessionId: string) => void;
  onDismissRecap: () => void;
}

export function EmptyChat({ recap, onOpenRecap, onDismissRecap }: EmptyChatProps) {
  const space = useSpaceStore((s) => s.orgId);
  const facts = useQuery({
    queryKey: ["kb-nodes", "chat-starter", space],
    queryFn: () => readStarterFacts(space),
    enabled: space !== "",
  });
  const starter = facts.data ? starterQuestion(facts.data) : null;
  return (
    <div className="chat-empty">
      {recap && (
        <div className="chat-recap">
          <button type="button" className="chat-recap-open" title={OPEN_PREVIOUS_SESSION} onClick={() => onOpenRecap(recap.sessionId)}>
            {recapText(recap.text, recapAge(recap.updatedAt))}
          </button>
          <button type="button" className="chat-recap-dismiss" onClick={onDismissRecap}>
            {DISMISS}
          </button>
        </div>
      )}
      <div className="chat-empty-body">
        <span className="chat-empty-mark" aria-hidden="true">
          <ChatIcon />
        </span>
        <p className="chat-empty-line">{EMPTY_CHAT}</p>
        {starter && (
          <button type="button" className="chat-starter" onClick={() => useChatInputStore.getState().setInput(starter)}>
            {starter}
          </button>
        )}
      </div>
    </div>
  );
}
