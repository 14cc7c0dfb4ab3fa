// How a note opens: rich when the rich editor loses nothing of it, else as
// text with what would be lost; always as text when it is too long.
import { splitFrontMatter } from "./frontMatter";
import { richTextLoss } from "./loss/richTextLoss";
import { NOTE_TEXTS } from "./noteTexts";

export const RICH_EDITOR_MAX_CHARS = 120_000;

export type NoteMode = "rich" | "text";

export interface NoteModeState {
  mode: NoteMode;
  /** What the rich editor would lose, when the note opened as text for that reason. */
  lossList: string[];
  tooLarge: boolean;
  /** The front matter and body the rich editor shows, fixed when rich mode begins. */
  frontMatter: string;
  richBody: string;
}

/** What the rich editor would lose of the text; a check that fails loses what it cannot read. */
export function lossOf(text: string): string[] {
  try {
    return richTextLoss(text).lost;
  } catch (e) {
    console.warn("[ws] the rich text check failed", e);
    return [NOTE_TEXTS.unreadable];
  }
}

export const richParts = (text: string): Pick<NoteModeState, "frontMatter" | "richBody"> => {
  const { frontMatter, body } = splitFrontMatter(text);
  return { frontMatter, richBody: body };
};

export function openingMode(text: string): NoteModeState {
  if (text.length > RICH_EDITOR_MAX_CHARS) return { mode: "text", lossList: [], tooLarge: true, frontMatter: "", richBody: "" };
  const lost = lossOf(text);
  if (lost.length > 0) return { mode: "text", lossList: lost, tooLarge: false, frontMatter: "", richBody: "" };
  return { mode: "rich", lossList: [], tooLarge: false, ...richParts(text) };
}
