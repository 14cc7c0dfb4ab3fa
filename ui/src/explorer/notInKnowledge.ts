// The workspace's document files that the space's knowledge base lacks, judged
// by their content, not their names; each says when another computer of the
// space already read the same file.
import { mapLimited } from "../foundation/async/mapLimited";
import { wsSearch, type WorkspaceEntry } from "../foundation/workspace";
import { DOCUMENT_FILE, readElsewhere, spaceDocumentHashes, workspaceFileHash, type ReadElsewhere } from "../knowledge/intake";
import { isHiddenPath, lastSegment } from "./entries";

export const notInKnowledgeKey = (space: string) => ["kb-documents", "workspace-not-in-knowledge", space] as const;
/** Every strip of every space, refreshed after a hand-over or a pull. */
export const NOT_IN_KNOWLEDGE_FAMILY = ["kb-documents", "workspace-not-in-knowledge"] as const;

export interface DocumentNotInKnowledge {
  path: string;
  size: number;
  readOn?: ReadElsewhere;
}

/** Hashes and look-ups under way at once. */
const AT_ONCE = 4;

const hashOrNull = (space: string, entry: WorkspaceEntry) => workspaceFileHash(space, entry).catch(() => null);

export async function documentsNotInKnowledge(space: string): Promise<DocumentNotInKnowledge[]> {
  // Hidden files are never shown, so the strip would name files nobody can find in the tree.
  const files = (await wsSearch("", space)).filter((e) => !e.is_dir && !isHiddenPath(e.path) && DOCUMENT_FILE.test(lastSegment(e.path)));
  if (files.length === 0) return [];
  const known = await spaceDocumentHashes(space);
  const answers = await mapLimited(files, AT_ONCE, async (entry): Promise<DocumentNotInKnowledge | null> => {
    const hash = await hashOrNull(space, entry);
    if (hash !== null && known.has(hash)) return null;
    const readOn = hash !== null ? await readElsewhere(hash, space) : null;
    return readOn ? { path: entry.path, size: entry.size, readOn } : { path: entry.path, size: entry.size };
  });
  return answers.filter((a): a is DocumentNotInKnowledge => a !== null);
}
