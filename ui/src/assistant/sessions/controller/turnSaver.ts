// What a turn made, stored in the order it was shown: a finished tool message
// as it arrives, after the answer text shown before it (stored rows of the
// same instant keep their insert order), and the remaining answers when the
// turn ends, the last with the turn's cost, tokens and model. A line the turn
// added to an answer stored already (a stop, a safety line) is stored too.
import { chatLog } from "../../chat/chatLog";
import type { ChatMessage } from "../../chat/turnTypes";
import { saveMessageToDB, updateMessageCosts, updateMessageInDB, type MessageCosts } from "../store/messageRows";
import type { TurnRecord } from "./turnRecord";

const hasText = (m: ChatMessage) => m.content.trim() !== "";

export class TurnSaver {
  private chain: Promise<void> = Promise.resolve();
  /** The content each message was stored with. */
  private readonly saved = new Map<string, string>();

  constructor(
    private readonly sessionId: string,
    private readonly record: TurnRecord,
    /** Told when an answer could not be stored. */
    private readonly onReplyFailure: (e: unknown) => void,
  ) {}

  /** A finished tool message; a later change of it replaces the stored one. */
  tool(message: ChatMessage): void {
    this.chain = this.chain.then(async () => {
      await this.saveBubbles(this.record.bubblesBefore(message.id));
      try {
        if (this.saved.has(message.id)) await updateMessageInDB(this.sessionId, message);
        else await saveMessageToDB(this.sessionId, message);
        this.saved.set(message.id, message.content);
      } catch (e) {
        chatLog.warn(`the tool message ${message.id} could not be stored`, e);
      }
    });
  }

  /** The turn's answers; `costs` go on the last of them. */
  async finish(bubbles: readonly ChatMessage[], costs: MessageCosts | null): Promise<void> {
    await this.chain;
    const answers = bubbles.filter(hasText);
    const last = answers[answers.length - 1];
    for (const answer of answers) {
      const isLast = answer === last;
      try {
        if (!this.saved.has(answer.id)) await saveMessageToDB(this.sessionId, answer, isLast ? (costs ?? {}) : {});
        else {
          if (this.saved.get(answer.id) !== answer.content) await updateMessageInDB(this.sessionId, answer);
          if (isLast && costs) await updateMessageCosts(answer.id, costs);
        }
        this.saved.set(answer.id, answer.content);
      } catch (e) {
        this.onReplyFailure(e);
      }
    }
  }

  private async saveBubbles(bubbles: readonly ChatMessage[]): Promise<void> {
    for (const bubble of bubbles) {
      if (this.saved.has(bubble.id) || !hasText(bubble)) continue;
      try {
        await saveMessageToDB(this.sessionId, bubble);
        this.saved.set(bubble.id, bubble.content);
      } catch (e) {
        this.onReplyFailure(e);
      }
    }
  }
}
