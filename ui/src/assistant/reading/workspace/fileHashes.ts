// The SHA-256 of workspace files, kept for the application run by path, size
// and modification time, so a map of an unchanged workspace hashes nothing
// again. The absolute path comes only from the workspace client.
import { fileHash } from "../../../foundation/native";
import { workspaceAbsolutePath, type WorkspaceEntry } from "../../../foundation/workspace";

const hashes = new Map<string, Promise<string>>();

export function workspaceFileHash(space: string, entry: Pick<WorkspaceEntry, "path" | "size" | "modified_at">): Promise<string> {
  const key = JSON.stringify([space, entry.path, entry.size, entry.modified_at]);
  const known = hashes.get(key);
  if (known) return known;
  const hashing = workspaceAbsolutePath(space, entry.path)
    .then((absolute) => fileHash(absolute))
    .then((answer) => {
      const sha = (answer as { sha256?: unknown } | null)?.sha256;
      if (typeof sha !== "string" || sha === "") throw new Error("file_hash answered no digest");
      return sha;
    });
  hashes.set(key, hashing);
  // A failure is not kept: the next map asks again.
  hashing.catch(() => {
    if (hashes.get(key) === hashing) hashes.delete(key);
  });
  return hashing;
}

/** Forgets every hash (tests start from nothing). */
export function forgetFileHashes(): void {
  hashes.clear();
}
