// Which calls run without a card: the sync actions that change nothing here,
// the version list, and, within one session, what the user approved with
// "allow" before: a file's path for further edits and additions, a sync
// action, and an exact command shown to be harmless, for as long as the
// workspace stays as it was when it was allowed. Such a command only reads,
// but what it reads (and a link or a repository's settings among it) is the
// workspace's: every change there, by the other allowances, by a command
// that is not harmless, in the editor or by a sync, ends the allowance, and
// the command's next run shows its card again.
import { workspaceChangeCount } from "../../../foundation/workspace";
import { withoutLeadingSlashes } from "../../../foundation/workspace/paths";
import type { ToolCall } from "../../tools/types";
import { harmlessCommand } from "../../writing";

export interface Allowances {
  paths: Set<string>;
  /** Each allowed command with the workspace's change count when it was allowed. */
  commands: Map<string, number>;
  syncActions: Set<string>;
}

export const noAllowances = (): Allowances => ({ paths: new Set(), commands: new Map(), syncActions: new Set() });

const SAFE_SYNC_ACTIONS = new Set(["status", "changes", "fetch", "pull"]);
// The sync actions that bring nothing into the workspace.
const LOOKING_SYNC_ACTIONS = new Set(["status", "changes"]);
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
      return command !== "" && allowed.commands.get(command) === workspaceChangeCount() && harmlessCommand(command);
    }
    default:
      return false;
  }
}

/** What an approval with "allow" lets run again in this session. */
export function rememberAllowance(allowed: Allowances, call: ToolCall): void {
  const args = call.arguments ?? {};
  if (FILE_TOOLS.has(call.name) && pathOf(call) !== "") allowed.paths.add(pathOf(call));
  else if (call.name === "run_command" && harmlessCommand(text(args.command))) allowed.commands.set(text(args.command), workspaceChangeCount());
  else if (call.name === "sync_repository" && text(args.action) !== "") allowed.syncActions.add(text(args.action));
}

/** Whether letting the call run may change something in the workspace: all but reading commands, the version list and sync's looks. */
export function mayChangeWorkspace(call: ToolCall): boolean {
  const args = call.arguments ?? {};
  switch (call.name) {
    case "run_command":
      return !harmlessCommand(text(args.command));
    case "versions":
      return text(args.action) !== "list";
    case "sync_repository":
      return !LOOKING_SYNC_ACTIONS.has(text(args.action));
    default:
      return true;
  }
}
