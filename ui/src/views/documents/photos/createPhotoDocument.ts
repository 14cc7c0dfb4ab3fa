// The staged pages become one PDF among the documents, and its row: the file
// is written by the native side in page order with each page's turn, and a
// file whose row cannot be written is removed again.
import { newDocumentId } from "../../../foundation/data";
import { photoAssemble } from "../../../foundation/native";
import { documentsPath, insertDocumentRow, orRemoveCopy, safeDocumentName } from "../../../knowledge/intake";
import { PHOTO_TEXTS } from "../shared/texts";
import type { PhotoPage } from "./photoPages";

export interface PhotoDocumentRequest {
  orgId: string;
  userId: string | null;
  /** As typed; blank takes the default name. */
  typedName: string;
  pages: readonly PhotoPage[];
}

export interface PhotoDocument {
  documentId: string;
  /** The original name: "{name}.pdf". */
  title: string;
}

const UNNAMED = "Photographed document";

export async function createPhotoDocument(r: PhotoDocumentRequest): Promise<PhotoDocument> {
  const typed = r.typedName.trim();
  const name = typed || PHOTO_TEXTS.defaultName(r.pages.length);
  const documentId = newDocumentId();
  const safe = safeDocumentName(typed || UNNAMED);
  const filePath = await documentsPath(`${documentId}_${safe}.pdf`);
  const made = (await photoAssemble(
    r.pages.map((p) => ({ path: p.pagePath, rotation: p.rotation })),
    filePath,
  )) as { page_count?: number; file_size?: number } | null;
  const title = `${name}.pdf`;
  await orRemoveCopy(filePath, () =>
    insertDocumentRow({
      id: documentId,
      orgId: r.orgId,
      userId: r.userId,
      filename: `${safe}.pdf`,
      originalName: title,
      mimeType: "application/pdf",
      filePath,
      fileSize: made?.file_size ?? 0,
    }),
  );
  return { documentId, title };
}
