// Which calls run without a card: the sync actions that change nothing here,
// the version list, and, within one session, what the user approved with
// "allow" before: a file's path for further edits and additions, an exact
// command that is not destructive, a sync action. Allowances compose, so a
// command's allowance lapses when a file it names changes afterwards: else an
// allowed path would let the model rewrite what an allowed command runs.
import { withoutLeadingSlashes } from "../../../foundation/workspace/paths";
import type { ToolCall } from "../../tools/types";
import { destructive } from "../../writing";
import { commandNamesFile } from "./commandFiles";

export interface Allowances {
  paths: Set<string>;
  commands: Set<string>;
  syncActions: Set<string>;
}

export const noAllowances = (): Allowances => ({ paths: new Set(), commands: new Set(), syncActions: new Set() });

const SAFE_SYNC_ACTIONS = new Set(["status", "changes", "fetch", "pull"]);
const FILE_TOOLS = new Set(["write_workspace_file", "edit_workspace_file", "append_workspace_file"]);

const text = (value: unknown): string => (typeof value === "string" ? value : "");
const pathOf = (call: ToolCall): string => withoutLeadingSlashes(text(call.arguments?.path).trim());

export function preApprovedCall(call: ToolCall, allowed: Allowances): boolean {
  const args = call.arguments ?? {};
  switch (call.name) {
    case "sync_repository":
      return SAFE_SYNC_ACTIONS.has(text(args.action)) || allowed.syncActions.has(text(args.action));
    case "versions":
      return text(args.action) === "list";
    case "edit_workspace_file":
      return pathOf(call) !== "" && allowed.paths.has(pathOf(call));
    case "append_workspace_file":
      // A draft's last part always shows the card of the whole file.
      return args.last !== true && pathOf(call) !== "" && allowed.paths.has(pathOf(call));
    case "run_command": {
      const command = text(args.command);
      return command !== "" && allowed.commands.has(command) && !destructive(command);
    }
    default:
      return false;
  }
}

/** What an approval with "allow" lets run again in this session. */
export function rememberAllowance(allowed: Allowances, call: ToolCall): void {
  const args = call.arguments ?? {};
  if (FILE_TOOLS.has(call.name) && pathOf(call) !== "") allowed.paths.add(pathOf(call));
  else if (call.name === "run_command" && text(args.command) !== "" && !destructive(text(args.command))) allowed.commands.add(text(args.command));
  else if (call.name === "sync_repository" && text(args.action) !== "") allowed.syncActions.add(text(args.action));
}

/** The workspace file a call writes, edits, adds to or restores when it runs; "" for any other call. */
export function fileChangedBy(call: ToolCall): string {
  const args = call.arguments ?? {};
  if (FILE_TOOLS.has(call.name)) return pathOf(call);
  if (call.name === "versions" && text(args.action) === "restore" && text(args.kind) === "file") return pathOf(call);
  return "";
}

/** The commands allowed before that name the file lapse: their next run shows its card again. */
export function lapseCommandsNaming(allowed: Allowances, path: string): void {
  if (path === "") return;
  for (const command of [...allowed.commands]) if (commandNamesFile(command, path)) allowed.commands.delete(command);
}
