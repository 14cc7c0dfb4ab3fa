// record_to_knowledge_base: a note written in the conversation, a workspace
// note or a workspace document taken into the knowledge base under a machine
// and read at once. Paths the model gives are found through the current
// space's workspace client, before the card and again when the call runs.
import { bridgeDb, inSpace } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { parentFolder, workspacePathProblem, wsRead, wsSearch, type WorkspaceEntry } from "../../../foundation/workspace";
import { DOCUMENT_FILE, fileNameOf, intakeNote, intakeWorkspaceFile, sha256Hex } from "../../../knowledge/intake";
import { extractionManager } from "../../../knowledge/reading/pipeline/extractionManager";
import { appendTeachingEvent } from "../../../knowledge/teaching";
import { toolFailure, toolSuccess } from "../results";
import type { ToolArguments, ToolContext, ToolResult } from "../types";
import { argText } from "./toolArgs";
import { toolMachine } from "./toolMachine";

const TOOL = "record_to_knowledge_base";
const EXACTLY_ONE = "Provide exactly one of content (authored markdown) or source_path (an existing workspace note or document).";
const NOTE_MIN_CHARS = 20;

/** The workspace file at exactly this path in the space, found by its name; null for a folder, a path out of the space, or nothing. */
export async function workspaceFileAt(orgId: string, path: string): Promise<WorkspaceEntry | null> {
  if (workspacePathProblem(path) !== null) return null;
  const wanted = path.replace(/^\/+/, "");
  const entries = await wsSearch(fileNameOf(wanted), orgId);
  return entries.find((e) => e.path === wanted && !e.is_dir) ?? null;
}

const exactlyOne = (args: ToolArguments) => (argText(args, "content") === "") !== (argText(args, "source_path") === "");

/** Taught as a verified fact, then read in the background; the documents view follows the reading. */
async function teachAndRead(context: ToolContext, machineKey: string, documentId: string, note: string, read: () => Promise<unknown>): Promise<void> {
  await appendTeachingEvent({ orgId: context.orgId, equipmentKey: machineKey, documentId, kind: "fact", payload: { note }, createdBy: context.userId });
  void read().catch((e) => console.warn("[record] the reading of a recorded document failed", e));
}

async function recordWorkspaceDocument(context: ToolContext, title: string, path: string, machine: { equipmentKey: string; displayName: string }): Promise<ToolResult> {
  const file = await workspaceFileAt(context.orgId, path);
  if (!file) return toolFailure(TOOL, `No workspace file at "${path}".`);
  const outcome = await intakeWorkspaceFile({ orgId: context.orgId, userId: context.userId, path: file.path, size: file.size, equipmentKey: machine.equipmentKey });
  if (outcome.kind === "known") return toolSuccess(TOOL, { document_id: outcome.documentId, status: "already_recorded", title, machine: machine.displayName });
  if (outcome.kind === "elsewhere")
    return toolSuccess(TOOL, {
      status: "read_on_another_machine",
      title,
      note: `Already read on ${outcome.machine ?? "another machine"}; a sync pull brings that knowledge here.`,
    });
  await teachAndRead(context, machine.equipmentKey, outcome.documentId, `Recorded document: ${title}`, () =>
    extractionManager.start({ documentId: outcome.documentId, filePath: outcome.filePath, fileName: outcome.name, description: title, knownEquipmentKey: machine.equipmentKey }),
  );
  return toolSuccess(TOOL, { document_id: outcome.documentId, status: "recording", title, machine: machine.displayName, source: file.path });
}

async function documentWithHash(orgId: string, hash: string): Promise<string | null> {
  const row = await bridgeDb
    .selectFrom("kb_documents")
    .select("id")
    .where((eb) => inSpace(eb, "org_id", orgId))
    .where("file_hash", "=", hash)
    .limit(1)
    .executeTakeFirst();
  return row?.id ?? null;
}

export async function recordToKnowledgeBase(args: ToolArguments, context: ToolContext): Promise<ToolResult> {
  const title = argText(args, "title");
  if (!title) return toolFailure(TOOL, "title is required");
  if (!exactlyOne(args)) return toolFailure(TOOL, EXACTLY_ONE);
  const found = await toolMachine(context.orgId, argText(args, "equipment_key"), context.equipmentKey);
  if (!found.ok) return toolFailure(TOOL, found.refusal);
  const machine = found.machine;
  const path = argText(args, "source_path");
  if (path && DOCUMENT_FILE.test(path)) return recordWorkspaceDocument(context, title, path, machine);

  let text = argText(args, "content");
  if (path) {
    try {
      text = (await wsRead(path, context.orgId)).content.trim();
    } catch (e) {
      return toolFailure(TOOL, `Could not read the note at "${path}": ${errorText(e)}`);
    }
  }
  if (Array.from(text).length < NOTE_MIN_CHARS) return toolFailure(TOOL, "The note is too short to record; write the actual content.");
  const hash = await sha256Hex(text);
  const known = await documentWithHash(context.orgId, hash);
  if (known) return toolSuccess(TOOL, { document_id: known, status: "already_recorded", title, machine: machine.displayName });

  const note = await intakeNote({
    orgId: context.orgId,
    userId: context.userId,
    title,
    text,
    hash,
    equipmentKey: machine.equipmentKey,
    folder: path ? parentFolder(path) : "",
  });
  await teachAndRead(context, machine.equipmentKey, note.documentId, `Recorded note: ${title}`, () =>
    extractionManager.startFast({ documentId: note.documentId, filePath: note.filePath, fileName: note.fileName, title, equipmentKey: machine.equipmentKey }),
  );
  return toolSuccess(TOOL, { document_id: note.documentId, status: "recording", title, machine: machine.displayName, source: path || "authored from conversation" });
}

export async function checkRecordToKnowledgeBase(args: ToolArguments, context: ToolContext): Promise<string | null> {
  if (!exactlyOne(args)) return EXACTLY_ONE;
  const path = argText(args, "source_path");
  if (path && !(await workspaceFileAt(context.orgId, path)))
    return `No workspace file at "${path}". Use the path exactly as workspace_map or list_workspace_files shows it.`;
  const found = await toolMachine(context.orgId, argText(args, "equipment_key"), context.equipmentKey);
  return found.ok ? null : found.refusal;
}
