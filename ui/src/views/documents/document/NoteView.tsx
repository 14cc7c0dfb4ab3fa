// A note document's text, read by the native side and shown as rich text.
import { useQuery } from "@tanstack/react-query";

import { errorText, fileExtractText } from "../../../foundation/native";
import { MarkdownContent } from "../../../markdown";
import { DOCUMENT_TEXTS } from "../shared/texts";

export function NoteView({ documentId, filePath }: { documentId: string; filePath: string }) {
  const note = useQuery({
    queryKey: ["kb-documents", "note-text", documentId, filePath],
    queryFn: async () => ((await fileExtractText(filePath)) as { text?: string } | null)?.text ?? "",
    retry: false,
  });
  return (
    <section className="note-view" aria-label={DOCUMENT_TEXTS.noteHeading}>
      <h3>
        {DOCUMENT_TEXTS.noteHeading}
        {note.data !== undefined && <span className="muted"> {DOCUMENT_TEXTS.noteSize(note.data.length)}</span>}
      </h3>
      {note.isPending && <div className="placeholder-bar wide" />}
      {note.isError && <p className="failed">{errorText(note.error)}</p>}
      {note.data !== undefined && <MarkdownContent content={note.data} />}
    </section>
  );
}
