// edit_workspace_file: part of an existing file changed behind a card that
// shows the diff. An edit that does not resolve is refused before its card.
import { errorText } from "../../../foundation/native";
import { wsWrite } from "../../../foundation/workspace";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolPreview, ToolResult } from "../../tools/types";
import { previewDiff } from "../diff/previewDiff";
import { dropDraft } from "../drafts/draftStore";
import { byteSize, draftKeyOf, fileArtifact, fileNameOf } from "../files/fileArgs";
import { changeSummary } from "./changeSummary";
import { resolveEdit, type ResolvedEdit } from "./resolveEdit";
import { numbered, toLines } from "./textLines";

const NAME = "edit_workspace_file";
export const CONTEXT_AROUND_CHANGE = 3;
export const ALLOW_FILE_EDITS = "Confirm and allow further edits to this file in this chat";

async function resolved(args: ToolArguments, ctx: ToolContext): Promise<ResolvedEdit | { refusal: string }> {
  try {
    return await resolveEdit(args, ctx.orgId);
  } catch (e) {
    return { refusal: errorText(e) };
  }
}

const countText = (edit: ResolvedEdit) =>
  edit.form === "range" ? "Line range replacement" : `${edit.replacements} ${edit.replacements === 1 ? "replacement" : "replacements"}`;

export async function checkEdit(args: ToolArguments, ctx: ToolContext): Promise<string | null> {
  const edit = await resolved(args, ctx);
  return "refusal" in edit ? edit.refusal : null;
}

export async function editPreview(args: ToolArguments, ctx: ToolContext): Promise<ToolPreview | null> {
  const edit = await resolved(args, ctx);
  if ("refusal" in edit) return null;
  const diff = previewDiff(edit.oldText, edit.newText);
  const name = fileNameOf(edit.path);
  return {
    kind: "diff",
    title: `Edit ${name}`,
    body: diff.body,
    added: diff.added,
    removed: diff.removed,
    truncated: diff.truncated,
    details: [changeSummary(name, edit.changes), countText(edit)],
    allowLabel: ALLOW_FILE_EDITS,
  };
}

/** The lines from 3 before to 3 after the first change, numbered. */
function contextOf(edit: ResolvedEdit): string {
  const { lines } = toLines(edit.newText);
  const first = edit.changes[0];
  const from = Math.max(1, first.start - CONTEXT_AROUND_CHANGE);
  const to = Math.min(lines.length, first.end + CONTEXT_AROUND_CHANGE);
  return numbered(lines.slice(from - 1, to), from).join("\n");
}

export async function editWorkspaceFile(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const edit = await resolved(args, ctx);
  if ("refusal" in edit) return toolFailure(NAME, edit.refusal);
  await wsWrite(edit.path, edit.newText, "agent", ctx.orgId);
  dropDraft(draftKeyOf(ctx, edit.path));
  const summary = changeSummary(fileNameOf(edit.path), edit.changes);
  return toolSuccess(NAME, {
    path: edit.path,
    replacements: edit.replacements,
    changed_lines: edit.changes.map(({ start, end }) => ({ start_line: start, end_line: end })),
    context: contextOf(edit),
    size: byteSize(edit.newText),
    status_line: summary,
    artifacts: [fileArtifact(edit.path)],
  });
}
