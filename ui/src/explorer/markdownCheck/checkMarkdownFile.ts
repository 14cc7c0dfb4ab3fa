// Whether an earlier save damaged a note, and its repair: the escaped marks
// undone, then tables and links put back from up to 40 of its older versions
// (each unescaped the same way), so the repair keeps every edit made since.
import { wsRead } from "../../foundation/workspace";
import { linkParagraphPhrases, tablePhrases } from "../../markdown/repair/fixPhrases";
import { restoreFromOlder } from "../../markdown/repair/restoreFromOlder";
import { unescapeMarkdownMarks } from "../../markdown/repair/unescapeMarkdownMarks";
import { listVersions, versionContent, type VersionEntry } from "../../versions";

export const VERSIONS_CHECKED = 40;

export interface DamagedMarkdown {
  path: string;
  /** The text as the check read it. */
  current: string;
  repaired: string;
  /** What the repair fixes: restorations first, then the unescapes. */
  fixed: string[];
  /** The first older version that gave something back. */
  version: VersionEntry | null;
}

async function olderVersions(space: string, path: string): Promise<VersionEntry[]> {
  try {
    return (await listVersions(space, { kind: "file", path })).slice(0, VERSIONS_CHECKED);
  } catch {
    return [];
  }
}

/** The file's repair, or null when it is sound. */
export async function checkMarkdownFile(path: string, space: string): Promise<DamagedMarkdown | null> {
  const current = (await wsRead(path, space)).content;
  const unescaped = unescapeMarkdownMarks(current);
  let working = unescaped.text;
  let tables = 0;
  let linkParagraphs = 0;
  let helped: VersionEntry | null = null;
  for (const version of await olderVersions(space, path)) {
    let older: string;
    try {
      older = await versionContent(space, { kind: "file", path }, version);
    } catch {
      continue;
    }
    const restored = restoreFromOlder(working, unescapeMarkdownMarks(older).text);
    if (restored.tables + restored.linkParagraphs === 0) continue;
    working = restored.text;
    tables += restored.tables;
    linkParagraphs += restored.linkParagraphs;
    helped ??= version;
  }
  const fixed = [...tablePhrases(tables), ...linkParagraphPhrases(linkParagraphs), ...unescaped.fixed];
  return fixed.length === 0 ? null : { path, current, repaired: working, fixed, version: helped };
}
