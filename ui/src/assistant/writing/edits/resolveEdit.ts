// An edit_workspace_file call resolved against the file: which of the three
// forms it is, the new text, and the lines it changes. The check, the card and
// the handler all resolve it, so each sees the file as it is at that moment.
import { isNotFound, isNotText } from "../../../foundation/native";
import { wsRead } from "../../../foundation/workspace";
import { lastReadView } from "../../reading";
import { isHtmlPath } from "../../reading/toolArguments";
import type { ToolArguments } from "../../tools/types";
import { notTextFile } from "../files/existingFile";
import { pathArgument, pathRefusal } from "../files/fileArgs";
import { applyAnchorEdit, EditError, type AnchorEdit, type AppliedEdit, type LineSpan } from "./anchorEdit";
import { fromLines, inFileEnding, sentLines, toLines } from "./textLines";

export interface ResolvedEdit {
  path: string;
  oldText: string;
  newText: string;
  replacements: number;
  changes: LineSpan[];
  form: "anchor" | "edits" | "range";
}

const given = (args: ToolArguments, ...names: string[]) => names.some((n) => args[n] !== undefined);

const asText = (value: unknown): string => (typeof value === "string" ? value : "");
const asFlag = (value: unknown): boolean => value === true || value === "true";

function rangeEdit(text: string, args: ToolArguments): AppliedEdit {
  const { start_line: start, end_line: end } = args;
  if (start === undefined || end === undefined) throw new EditError("start_line and end_line are both required for a line range.");
  const file = toLines(text);
  const count = file.lines.length;
  const whole = (n: unknown): n is number => typeof n === "number" && Number.isInteger(n);
  if (!whole(start) || !whole(end) || start < 1 || start > end || end > count) {
    throw new EditError(`Line range ${String(start)}-${String(end)} is outside the file (1-${count}).`);
  }
  const replacement = inFileEnding(sentLines(asText(args.new_text)), file);
  const lines = [...file.lines.slice(0, start - 1), ...replacement, ...file.lines.slice(end)];
  const change = replacement.length > 0 ? { start, end: start + replacement.length - 1 } : { start: Math.max(1, start - 1), end: Math.max(1, start - 1) };
  return { text: fromLines({ ...file, lines }), replacements: 1, change };
}

function entriesOf(args: ToolArguments): AnchorEdit[] {
  const list = Array.isArray(args.edits) ? (args.edits as Record<string, unknown>[]) : [];
  if (list.length === 0) throw new EditError("No edits given");
  return list.map((entry, index) => {
    const oldString = asText(entry.old_string);
    if (oldString === "") throw new EditError(`edits[${index}].old_string is required`);
    return { oldString, newString: asText(entry.new_string), replaceAll: asFlag(entry.replace_all) };
  });
}

/** Every entry applied to the result of the one before; one refused entry refuses them all. */
function editsInOrder(text: string, entries: readonly AnchorEdit[]): AppliedEdit[] {
  const applied: AppliedEdit[] = [];
  let current = text;
  entries.forEach((entry, k) => {
    try {
      const result = applyAnchorEdit(current, entry);
      applied.push(result);
      current = result.text;
    } catch (e) {
      if (!(e instanceof EditError) || entries.length === 1) throw e;
      throw new EditError(`Edit ${k + 1} of ${entries.length}: ${e.message} No edits were applied.`, e.candidates);
    }
  });
  return applied;
}

/** The file's text; a missing file is named by its workspace path, not the native one. */
async function currentText(path: string, space: string): Promise<string> {
  try {
    return (await wsRead(path, space)).content ?? "";
  } catch (e) {
    if (isNotFound(e)) throw new EditError(`"${path}" does not exist. Create it with write_workspace_file.`);
    if (isNotText(e)) throw new EditError(notTextFile(path));
    throw e;
  }
}

/** Throws an `EditError` (or the read's failure) when the edit cannot be made. */
export async function resolveEdit(args: ToolArguments, space: string): Promise<ResolvedEdit> {
  const path = pathArgument(args);
  const refused = pathRefusal(path);
  if (refused) throw new EditError(refused);
  const forms = [
    given(args, "old_string", "new_string") && "anchor",
    given(args, "edits") && "edits",
    given(args, "start_line", "end_line", "new_text") && "range",
  ].filter((f): f is ResolvedEdit["form"] => f !== false);
  if (forms.length === 0) throw new EditError("Give old_string and new_string, or edits, or start_line and end_line.");
  if (forms.length > 1) throw new EditError("Use exactly one form: old_string/new_string, or edits, or start_line/end_line.");
  const form = forms[0];
  if (form === "range" && isHtmlPath(path) && !["raw", "outline"].includes(lastReadView(space, path) ?? "")) {
    throw new EditError(
      `Line numbers for ${path} must come from read_workspace_file with mode raw or outline. Read it that way first, or edit by anchor text (old_string).`,
    );
  }
  const entries = form === "edits" ? entriesOf(args) : [];
  const oldText = await currentText(path, space);

  let applied: AppliedEdit[];
  if (form === "range") applied = [rangeEdit(oldText, args)];
  else if (form === "edits") applied = editsInOrder(oldText, entries);
  else applied = [applyAnchorEdit(oldText, { oldString: asText(args.old_string), newString: asText(args.new_string), replaceAll: asFlag(args.replace_all) })];

  return {
    path,
    oldText,
    newText: applied[applied.length - 1].text,
    replacements: applied.reduce((sum, a) => sum + a.replacements, 0),
    changes: applied.map((a) => a.change),
    form,
  };
}
