// The text rules of mentions: the "@" word being typed, what choosing a
// mention writes in its place, and which chips the text still holds.
import type { Mention } from "../../../../foundation/stores/chatInputStore";

export interface MentionQuery {
  /** Where the "@" stands. */
  start: number;
  /** The text typed after it. */
  query: string;
}

/** The mention being typed before the caret: "@" at the start or after a blank, then text without blanks. */
export function mentionQueryAt(text: string, caret: number): MentionQuery | null {
  const before = text.slice(0, caret);
  const found = /(^|\s)@([^\s@]+)$/.exec(before);
  if (!found) return null;
  return { start: before.length - found[2]!.length - 1, query: found[2]! };
}

/** The text with "@{title} " in place of the typed mention, and the caret after it. */
export function insertMention(text: string, at: MentionQuery, title: string): { text: string; caret: number } {
  const inserted = `@${title} `;
  const end = at.start + 1 + at.query.length;
  return { text: text.slice(0, at.start) + inserted + text.slice(end), caret: at.start + inserted.length };
}

export const sameMention = (a: Mention, b: Mention): boolean => a.type === b.type && a.id === b.id;

/** The chips whose "@{title}" is still in the text. */
export const keptMentions = (mentions: readonly Mention[], text: string): Mention[] =>
  mentions.filter((m) => text.includes(`@${m.title}`));
