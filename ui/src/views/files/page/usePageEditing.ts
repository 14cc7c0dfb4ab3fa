// The edit buffer of a page's source and the base it was taken from. A change
// made elsewhere while editing is a conflict only when the user has edits of
// their own; without them the new text simply shows.
import { useCallback, useEffect, useState } from "react";

export interface PageEditing {
  /** The text the view shows: the buffer while editing, else the file's. */
  text: string;
  /** The file's text when editing began (null while not editing). */
  base: string | null;
  editing: boolean;
  /** The buffer differs from the file's text. */
  changed: boolean;
  /** The file changed elsewhere since editing began, and the buffer holds edits. */
  conflict: boolean;
  /** Starts editing from the file's current text (switching a page to its code). */
  start: () => void;
  change: (value: string) => void;
  /** Drops the buffer: the file's new text shows. */
  loadNewVersion: () => void;
  /** Keeps the buffer, with the file's new text as its base. */
  keepMyEdits: () => void;
  /** The buffer was written: it is the base now. */
  saved: (text: string) => void;
}

export function usePageEditing(fileText: string): PageEditing {
  const [buffer, setBuffer] = useState<string | null>(null);
  const [base, setBase] = useState<string | null>(null);
  const editing = buffer !== null;
  const changedElsewhere = editing && fileText !== base;
  const conflict = changedElsewhere && buffer !== base;

  // No edits yet: editing ends silently and the new text shows.
  useEffect(() => {
    if (changedElsewhere && buffer === base) {
      setBuffer(null);
      setBase(null);
    }
  }, [changedElsewhere, buffer, base]);

  const start = useCallback(() => {
    if (buffer !== null) return;
    setBuffer(fileText);
    setBase(fileText);
  }, [buffer, fileText]);

  const change = useCallback(
    (value: string) => {
      if (buffer === null) setBase(fileText);
      setBuffer(value);
    },
    [buffer, fileText],
  );

  return {
    text: buffer ?? fileText,
    base,
    editing,
    changed: editing && buffer !== fileText,
    conflict,
    start,
    change,
    loadNewVersion: () => {
      setBuffer(null);
      setBase(null);
    },
    keepMyEdits: () => setBase(fileText),
    saved: (text: string) => setBase(text),
  };
}
