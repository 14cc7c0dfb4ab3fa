// The note editor, the view of a Markdown file's tab: rich text when the rich
// editor loses nothing of the note, else its Markdown as text with the reason
// shown; it saves by itself, and at once on {cmd}+S. A note just made opens
// with the caret in it.
import { useState, type KeyboardEvent } from "react";

import { failureMessage } from "../../../foundation/data";
import type { TabViewProps } from "../../../foundation/shell/frame/tabViews";
import { takeEditorFocus } from "../../../foundation/stores/editorFocus";
import { NoteActions } from "./NoteActions";
import { NOTE_TEXTS as T } from "./noteTexts";
import { RichNoteEditor } from "./rich/RichNoteEditor";
import { useNoteDocument, type NoteState } from "./useNoteDocument";
import "./noteEditor.css";

const nameOf = (path: string) => path.slice(path.lastIndexOf("/") + 1);

function statusOf(state: NoteState): string {
  if (state.pendingSwitchLoss) return T.pendingSwitch(state.pendingSwitchLoss);
  if (state.lossList.length > 0) return T.openedAsText(state.lossList);
  if (state.tooLarge) return T.tooLarge;
  return T.editingAsText;
}

export function NoteEditor({ tab }: TabViewProps) {
  const path = tab.entityId ?? "";
  const note = useNoteDocument(path, tab.id);
  const { state } = note;
  const [focusOnShow] = useState(() => takeEditorFocus(tab.id));

  const onKeyDown = (e: KeyboardEvent) => {
    if ((e.ctrlKey || e.metaKey) && !e.altKey && e.key.toLowerCase() === "s") {
      e.preventDefault();
      void note.saveNow();
    }
  };

  if (state.loadedPath !== path) {
    if (note.file.error) return <div className="note-editor-message error" role="alert">{T.loadFailed(failureMessage(note.file.error))}</div>;
    return <div className="note-editor-message muted">{T.loading}</div>;
  }

  const actions = (
    <NoteActions path={path} text={state.text} mode={state.mode} onText={note.toText} onRichText={() => note.toRich()} />
  );

  return (
    <div className="note-editor" onKeyDown={onKeyDown}>
      {state.mode === "rich" ? (
        <RichNoteEditor value={state.richBody} onChange={note.editRichBody} filePath={path} toolbarActions={actions} autoFocus={focusOnShow} />
      ) : (
        <>
          <div className="note-bar">
            <p className={`note-status${state.pendingSwitchLoss ? " warning" : ""}`} role="status">
              <span>{statusOf(state)}</span>
              {state.pendingSwitchLoss && (
                <span className="note-status-choices">
                  <button type="button" className="button small" onClick={() => note.toRich(true)}>
                    {T.switchAnyway}
                  </button>
                  <button type="button" className="button small ghost" onClick={note.keepText}>
                    {T.keepText}
                  </button>
                </span>
              )}
            </p>
            <div className="note-actions">{actions}</div>
          </div>
          <textarea
            className="note-text"
            aria-label={T.textAreaLabel(nameOf(path))}
            spellCheck={false}
            autoFocus={focusOnShow}
            value={state.text.replace(/\r\n/g, "\n")}
            onChange={(e) => note.edit(e.target.value)}
          />
        </>
      )}
    </div>
  );
}
