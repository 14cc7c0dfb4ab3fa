// The note editor's texts; ‹ and › of the texts are straight double quotes here.
import { joinPhrases } from "../../../markdown";

export const NOTE_TEXTS = {
  loading: "Loading...",
  loadFailed: (error: string) => `Failed to load file: ${error}`,
  pendingSwitch: (lost: readonly string[]) => `Rich text would lose ${joinPhrases(lost)} in this file.`,
  openedAsText: (lost: readonly string[]) =>
    `Opened as text: the rich editor would lose ${joinPhrases(lost)}. Editing here keeps the file exactly as written.`,
  tooLarge: "This file is too large for the rich editor, so it is edited as text.",
  editingAsText: "Editing as text.",
  switchAnyway: "Switch anyway",
  keepText: "Keep text",
  richText: "Rich text",
  text: "Text",
  textTitle: "Edit the markdown as text",
  textAreaLabel: (name: string) => `${name} as text`,
  unreadable: "content the rich editor cannot read",
  changedElsewhere: (name: string) => `${name} changed elsewhere, so your last edits to it were not saved.`,
  copyEdits: "Copy my edits",
  copied: "Copied",
};

export const RICH_TEXTS = {
  placeholder: 'Start writing, or press "/" for commands',
  bold: "Bold",
  italic: "Italic",
  heading: (level: number) => `Heading ${level}`,
  bulletList: "Bullet list",
  numberedList: "Numbered list",
  quote: "Quote",
  codeBlock: "Code block",
  equation: "Insert equation ($...$)",
  image: "Insert image",
  equationWord: "equation",
  equationHint: "LaTeX, e.g. \\frac{a}{b}",
  imageMissing: (address: string) => `[image: ${address}]`,
  folderFailed: (message: string) => `Could not create the attachments folder: ${message}`,
  imageFailed: (message: string) => `Could not save the image: ${message}`,
  editorLabel: (name: string) => `${name} as rich text`,
  toolbarLabel: "Formatting",
  commandsLabel: "Commands",
};
