// The markdown check over the whole workspace: every ".md" and ".markdown"
// file, three at a time in order, with progress after each; closing the
// dialog stops it taking more files. A file whose check fails is skipped.
import { mapLimited } from "../../foundation/async/mapLimited";
import { wsSearch, type WorkspaceEntry } from "../../foundation/workspace";
import { checkMarkdownFile, type DamagedMarkdown } from "./checkMarkdownFile";

export const FILES_AT_ONCE = 3;
const MARKDOWN_PATH = /\.(md|markdown)$/i;

export interface CheckOptions {
  /** Aborted when the dialog closes. */
  signal?: AbortSignal;
  onProgress?: (done: number, total: number) => void;
}

/** The workspace's Markdown files, each once; a failed search for ".markdown" counts as none. */
export async function markdownCandidates(space: string): Promise<string[]> {
  const md = await wsSearch(".md", space);
  let markdown: WorkspaceEntry[] = [];
  try {
    markdown = await wsSearch(".markdown", space);
  } catch {
    // Only the ".md" files, then.
  }
  const paths = new Set<string>();
  for (const entry of [...md, ...markdown]) if (!entry.is_dir && MARKDOWN_PATH.test(entry.path)) paths.add(entry.path);
  return [...paths];
}

/** The damaged files, sorted by path. */
export async function findDamagedMarkdown(space: string, { signal, onProgress }: CheckOptions = {}): Promise<DamagedMarkdown[]> {
  const paths = await markdownCandidates(space);
  let done = 0;
  onProgress?.(0, paths.length);
  const checked = await mapLimited(paths, FILES_AT_ONCE, async (path) => {
    if (signal?.aborted) return null;
    const damaged = await checkMarkdownFile(path, space).catch(() => null);
    done += 1;
    onProgress?.(done, paths.length);
    return damaged;
  });
  return checked.filter((d): d is DamagedMarkdown => d !== null).sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
}
