// Which content the knowledge base already holds, by SHA-256: the space's own
// documents, and the documents another computer of the space read.
import { bridgeDb, inSpace } from "../../foundation/data";
import { errorText, syncFindDocumentByHash } from "../../foundation/native";

/** The space's documents by content hash, to their original names. */
export async function spaceDocumentHashes(space: string): Promise<Map<string, string>> {
  const rows = await bridgeDb
    .selectFrom("kb_documents")
    .select(["file_hash", "original_name", "filename"])
    .where((eb) => inSpace(eb, "org_id", space))
    .where("file_hash", "is not", null)
    .execute();
  const known = new Map<string, string>();
  for (const r of rows) if (r.file_hash && !known.has(r.file_hash)) known.set(r.file_hash, r.original_name || r.filename || "");
  return known;
}

export interface ReadElsewhere {
  /** The computer's name, when its records say it. */
  machine: string | null;
  name: string;
}

interface RemoteDocument {
  original_name?: string | null;
  machine_name?: string | null;
}

/** The first computer of the space that read this content; null when none did or the look-up failed. */
export async function readElsewhere(hash: string, space: string): Promise<ReadElsewhere | null> {
  try {
    const found = (await syncFindDocumentByHash(hash, space)) as { remote?: RemoteDocument[] } | null;
    const remote = found?.remote?.[0];
    return remote ? { machine: remote.machine_name || null, name: remote.original_name ?? "" } : null;
  } catch (e) {
    console.warn("[intake] the look-up of a document by its hash failed", errorText(e));
    return null;
  }
}
