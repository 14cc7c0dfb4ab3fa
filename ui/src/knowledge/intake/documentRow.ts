// The row of a newly stored document, as every way in writes it: "uploaded",
// added, changed and uploaded by the one who brought it.
import { bridgeDb } from "../../foundation/data";

export interface StoredDocument {
  id: string;
  orgId: string;
  userId: string | null;
  /** The stored copy's safe name. */
  filename: string;
  /** The name as the user knows it. */
  originalName: string;
  mimeType: string;
  filePath: string;
  fileSize: number;
  fileHash?: string | null;
  equipmentKey?: string | null;
}

export async function insertDocumentRow(d: StoredDocument): Promise<void> {
  await bridgeDb
    .insertInto("kb_documents")
    .values({
      id: d.id,
      org_id: d.orgId,
      filename: d.filename,
      original_name: d.originalName,
      mime_type: d.mimeType,
      file_path: d.filePath,
      file_size: d.fileSize,
      file_hash: d.fileHash ?? null,
      status: "uploaded",
      uploaded_by: d.userId,
      added_by: d.userId,
      changed_by: d.userId,
      ...(d.equipmentKey ? { equipment_key: d.equipmentKey } : {}),
    })
    .execute();
}
