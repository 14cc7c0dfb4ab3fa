// A note recorded into the knowledge base (written in a conversation, or a
// workspace note): its pictures copied beside it, stored under the
// application-data directory by a slug of its title, with its document row;
// the copy goes when the row cannot be written.
import { bridgeDb, newNoteId } from "../../foundation/data";
import { writeTextFile } from "../../foundation/native";
import { snapshotNoteImages } from "../noteImages";
import { documentsPath, orRemoveCopy } from "./storedCopy";

const SLUG_MAX = 60;

/** The title in lower case, runs of other characters than letters and digits as "-", trimmed, cut to 60; "note" when empty. */
export function noteFileName(title: string): string {
  const slug = title
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, "-")
    .replace(/^-+|-+$/g, "")
    .slice(0, SLUG_MAX);
  return `${slug || "note"}.md`;
}

export interface NoteIntake {
  orgId: string;
  userId: string | null;
  title: string;
  text: string;
  /** The text's SHA-256. */
  hash: string;
  equipmentKey: string;
  /** The workspace folder of the note, which its relative pictures are read from ("" for the top, or a note written in a conversation). */
  folder?: string;
}

export interface StoredNote {
  documentId: string;
  filePath: string;
  fileName: string;
}

/** A note whose pictures could not be copied is kept as written. */
async function withCopiedImages(documentId: string, n: NoteIntake): Promise<string> {
  try {
    return await snapshotNoteImages(documentId, n.text, n.folder ?? "", n.orgId);
  } catch (e) {
    console.warn("[intake] the note's pictures were not copied", e);
    return n.text;
  }
}

export async function intakeNote(n: NoteIntake): Promise<StoredNote> {
  const documentId = newNoteId();
  const text = await withCopiedImages(documentId, n);
  const fileName = noteFileName(n.title);
  const filePath = await documentsPath(`${documentId}_${fileName}`);
  await orRemoveCopy(filePath, () => writeTextFile(filePath, text));
  await orRemoveCopy(filePath, () =>
    bridgeDb
      .insertInto("kb_documents")
      .values({
        id: documentId,
        org_id: n.orgId,
        filename: fileName,
        original_name: n.title,
        mime_type: "text/markdown",
        file_path: filePath,
        file_size: text.length,
        file_hash: n.hash,
        status: "uploaded",
        doc_kind: "note",
        equipment_key: n.equipmentKey,
        uploaded_by: n.userId,
        added_by: n.userId,
        changed_by: n.userId,
      })
      .execute(),
  );
  return { documentId, filePath, fileName };
}
