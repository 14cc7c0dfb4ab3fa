// Everything one turn showed, in the order it first appeared, kept apart from
// the view: when the user leaves the session mid-turn, the view no longer
// follows it, but what the turn made is still stored.
import { nowIso } from "../../../foundation/data";
import type { ChatMessage } from "../../chat/turnTypes";

export class TurnRecord {
  private readonly order: string[] = [];
  private readonly byId = new Map<string, ChatMessage>();
  private readonly dirty = new Set<string>();

  put(message: ChatMessage): void {
    if (!this.byId.has(message.id)) this.order.push(message.id);
    this.byId.set(message.id, message);
  }

  /** A piece of a text bubble's answer; the bubble starts empty when new. */
  appendText(bubbleId: string, piece: string): void {
    const bubble = this.byId.get(bubbleId) ?? { id: bubbleId, role: "assistant" as const, content: "", timestamp: nowIso() };
    this.put({ ...bubble, content: bubble.content + piece });
    this.dirty.add(bubbleId);
  }

  /** The bubbles changed since the last call. */
  takeChangedBubbles(): ChatMessage[] {
    const changed = [...this.dirty].map((id) => this.byId.get(id)!).filter(Boolean);
    this.dirty.clear();
    return changed;
  }

  /** The turn's answer bubbles (not its tool messages or reasoning), in order. */
  bubbles(): ChatMessage[] {
    return this.order.map((id) => this.byId.get(id)!).filter((m) => m.role === "assistant" && !m.isThinking);
  }

  /** The answer bubbles shown before the message with this id. */
  bubblesBefore(id: string): ChatMessage[] {
    const at = this.order.indexOf(id);
    return this.bubbles().filter((b) => this.order.indexOf(b.id) < at);
  }

  forget(id: string): void {
    this.byId.delete(id);
    const at = this.order.indexOf(id);
    if (at >= 0) this.order.splice(at, 1);
  }
}
