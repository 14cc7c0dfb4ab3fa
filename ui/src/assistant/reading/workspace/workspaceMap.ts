// workspace_map: every file of the space's workspace with its size, its last
// edit and a one-line summary; PDF and Office files say whether they are in
// the knowledge base, were read on another machine, or are not read at all,
// judged by their content hash, not their name.
import { mapLimited } from "../../../foundation/async/mapLimited";
import { errorText } from "../../../foundation/native";
import { wsRead, wsSearch, type WorkspaceEntry } from "../../../foundation/workspace";
import { readElsewhere, spaceDocumentHashes, workspaceFileHash } from "../../../knowledge/intake";
import { countArg } from "../../caseSearch/tools/arguments";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { extensionOf, textArgument } from "../toolArguments";
import { SUMMARY_EXTENSIONS, SUMMARY_MAX_BYTES, summaryOf } from "./summaryOf";

const NAME = "workspace_map";
export const MAP_FILES = { default: 200, min: 1, max: 500 };
export const KNOWLEDGE_EXTENSIONS = ["pdf", "doc", "docx", "ppt", "pptx", "xls", "xlsx"];
/** Native calls under way at once while mapping (hashes, summaries, look-ups). */
const AT_ONCE = 4;

export interface WorkspaceMap {
  files: number;
  map: string;
  shown?: number;
  not_in_knowledge_base?: number;
  note?: string;
}

/** "512 B", "12 KB", "3.4 MB". */
export function mapSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  if (bytes < 1024 * 1024) return `${Math.round(bytes / 1024)} KB`;
  return `${(bytes / (1024 * 1024)).toFixed(1)} MB`;
}

const inFolder = (folder: string) => (entry: WorkspaceEntry) =>
  folder === "" || entry.path === folder || entry.path.startsWith(`${folder}/`);

/** The tag of a document file that is not in this machine's knowledge base. */
async function elsewhereTag(space: string, hash: string | null): Promise<string> {
  const remote = hash ? await readElsewhere(hash, space) : null;
  if (remote) return `[read on ${remote.machine || "another machine"} as "${remote.name}": pull to bring it here, do not read it again]`;
  return "[not in the knowledge base]";
}

async function summaryLine(space: string, entry: WorkspaceEntry): Promise<string> {
  if (!SUMMARY_EXTENSIONS.includes(extensionOf(entry.path)) || entry.size >= SUMMARY_MAX_BYTES) return "";
  try {
    const read = await wsRead(entry.path, space);
    return await summaryOf(entry.path, typeof read?.content === "string" ? read.content : "");
  } catch {
    return "";
  }
}

export async function workspaceMap(space: string, folderGiven: string, limit: number): Promise<WorkspaceMap> {
  const folder = folderGiven.replace(/^\/+|\/+$/g, "");
  const files = (await wsSearch("", space))
    .filter((e) => !e.is_dir)
    .filter(inFolder(folder))
    .sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
  if (files.length === 0) return { files: 0, map: folder ? `No files under "${folder}".` : "The workspace is empty." };

  const documents = files.filter((e) => KNOWLEDGE_EXTENSIONS.includes(extensionOf(e.path)));
  const [known, hashes] = await Promise.all([
    spaceDocumentHashes(space),
    mapLimited(documents, AT_ONCE, (e) =>
      workspaceFileHash(space, e).catch((err: unknown) => {
        console.warn("[tools] a workspace file could not be hashed", e.path, errorText(err));
        return null;
      }),
    ),
  ]);
  const hashOf = new Map(documents.map((e, i) => [e.path, hashes[i]]));
  const inKnowledge = (e: WorkspaceEntry) => {
    const hash = hashOf.get(e.path);
    return hash ? known.get(hash) : undefined;
  };
  const notInKnowledge = documents.filter((e) => inKnowledge(e) === undefined).length;

  const shown = files.slice(0, limit);
  const lines = await mapLimited(shown, AT_ONCE, async (e) => {
    let tag = "";
    if (hashOf.has(e.path)) {
      const name = inKnowledge(e);
      tag = name !== undefined ? `[in the knowledge base as "${name}"]` : await elsewhereTag(space, hashOf.get(e.path) ?? null);
    }
    const summary = await summaryLine(space, e);
    const edited = e.modified_at ? e.modified_at.slice(0, 10) : "unknown date";
    return `${e.path} (${mapSize(e.size)}, edited ${edited})${summary ? `: ${summary}` : ""}${tag ? ` ${tag}` : ""}`;
  });

  const answer: WorkspaceMap = { files: files.length, shown: shown.length, not_in_knowledge_base: notInKnowledge, map: lines.join("\n") };
  if (shown.length < files.length) {
    answer.note = `First ${shown.length} of ${files.length} files; pass folder to narrow${limit < MAP_FILES.max ? `, or a higher limit (${MAP_FILES.max} at most)` : ""}.`;
  }
  return answer;
}

export async function workspaceMapTool(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  try {
    const limit = countArg(args.limit, MAP_FILES);
    return toolSuccess(NAME, await workspaceMap(ctx.orgId, textArgument(args.folder), limit));
  } catch (e) {
    return toolFailure(NAME, errorText(e));
  }
}
