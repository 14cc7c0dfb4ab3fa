// Taking a file into the knowledge base: content already known here or on
// another computer of the space is not stored again; otherwise a copy is
// stored under the application-data directory and its document row written.
import { newDocumentId } from "../../foundation/data";
import { fileHash, syncFindDocumentByHash } from "../../foundation/native";
import { insertDocumentRow } from "./documentRow";
import { mimeOf, safeDocumentName } from "./names";
import { documentsPath, orRemoveCopy, removeCopy } from "./storedCopy";

export type IntakeOutcome =
  | { kind: "added"; documentId: string; filePath: string; name: string }
  | { kind: "known"; documentId: string; name: string }
  | { kind: "elsewhere"; name: string; machine: string | null };

export interface IntakeRequest {
  orgId: string;
  userId: string | null;
  name: string;
  size: number;
  mime?: string | null;
  /** The content's SHA-256, when the caller knows it. */
  hash?: string | null;
  /** Writes the file's bytes to the given path. */
  write: (path: string) => Promise<void>;
  equipmentKey?: string | null;
}

interface HashAnswer {
  local?: { document_id?: string; original_name?: string } | null;
  remote?: { original_name?: string; machine_name?: string | null }[];
}

/** Where this content is already a document; a failed search counts as nowhere. */
async function knownAs(hash: string, orgId: string, name: string): Promise<IntakeOutcome | null> {
  let answer: HashAnswer;
  try {
    answer = ((await syncFindDocumentByHash(hash, orgId)) ?? {}) as HashAnswer;
  } catch (e) {
    console.warn("[intake] the search by content hash failed", e);
    return null;
  }
  if (answer.local?.document_id) return { kind: "known", documentId: answer.local.document_id, name: answer.local.original_name || name };
  const remote = answer.remote?.[0];
  if (remote) return { kind: "elsewhere", name: remote.original_name || name, machine: remote.machine_name || null };
  return null;
}

/** The native hash of a file; null when it cannot be hashed. */
export async function fileSha256(path: string): Promise<string | null> {
  try {
    const answer = (await fileHash(path)) as { sha256?: string } | null;
    return typeof answer?.sha256 === "string" && answer.sha256 !== "" ? answer.sha256 : null;
  } catch (e) {
    console.warn("[intake] the file could not be hashed", e);
    return null;
  }
}

export async function intakeDocument(r: IntakeRequest): Promise<IntakeOutcome> {
  if (r.hash) {
    const known = await knownAs(r.hash, r.orgId, r.name);
    if (known) return known;
  }
  const documentId = newDocumentId();
  const filename = safeDocumentName(r.name);
  const filePath = await documentsPath(`${documentId}_${filename}`);
  await orRemoveCopy(filePath, () => r.write(filePath));

  let hash = r.hash ?? null;
  if (!hash) {
    hash = await fileSha256(filePath);
    const known = hash ? await knownAs(hash, r.orgId, r.name) : null;
    if (known) {
      await removeCopy(filePath);
      return known;
    }
  }

  await orRemoveCopy(filePath, () =>
    insertDocumentRow({
      id: documentId,
      orgId: r.orgId,
      userId: r.userId,
      filename,
      originalName: r.name,
      mimeType: r.mime || mimeOf(r.name),
      filePath,
      fileSize: r.size,
      fileHash: hash,
      equipmentKey: r.equipmentKey,
    }),
  );
  return { kind: "added", documentId, filePath, name: r.name };
}
