// The actions at the right of the note editor's bar, in both modes: the mode
// switch, the versions of the file and the note's export menu.
import { NoteExportMenu } from "../../exports";
import { VersionsButton } from "../../versions";
import { NOTE_TEXTS as T } from "./noteTexts";
import type { NoteMode } from "./noteOpening";

export interface NoteActionsProps {
  path: string;
  /** The whole note as it is now (front matter included). */
  text: string;
  mode: NoteMode;
  onText: () => void;
  onRichText: () => void;
}

const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);

export function NoteActions({ path, text, mode, onText, onRichText }: NoteActionsProps) {
  return (
    <>
      {mode === "rich" ? (
        <button type="button" className="button note-action" title={T.textTitle} onClick={onText}>
          {T.text}
        </button>
      ) : (
        <button type="button" className="button note-action" onClick={onRichText}>
          {T.richText}
        </button>
      )}
      <VersionsButton className="button note-action" target={{ kind: "file", path }} title={nameOf(path)} currentText={text} />
      <NoteExportMenu className="button note-action" path={path} markdown={text} />
    </>
  );
}
