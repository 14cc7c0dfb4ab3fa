// run_command: one shell command in the space's workspace folder, after the
// user approved exactly that command on its card. Only when Settings allow
// commands; the workspace index catches up with what the command changed,
// unless the command was shown to only read.
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { wsRunCommand, type WorkspaceCommandRun } from "../../../foundation/workspace";
import { textArgument } from "../../reading/toolArguments";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolPreview, ToolResult } from "../../tools/types";
import { harmlessCommand } from "./harmless";

const NAME = "run_command";
export const COMMAND_SECONDS = { default: 120, max: 600 } as const;
export const COMMANDS_OFF_CHECK =
  "Running commands is turned off in Settings, General. Ask the user to turn it on if they want this.";
export const COMMANDS_OFF = "Running commands is turned off in Settings, General.";
export const DESTRUCTIVE_WARNING = "This command can delete or change things beyond your workspace. Read it carefully.";
export const ALLOW_COMMAND = "Confirm and allow this exact command again in this chat";

export const STORE_PYTHON_PLACEHOLDER = "python was not found; run without arguments to install from the microsoft store";
export const STORE_PYTHON_NOTE =
  'On this Windows PC, python and python3 are only the Microsoft Store placeholder: Python is not installed. Do not retry python. Ask the user to install Python from python.org, with its option to add python.exe to PATH, or use node if it is available; then verify with "py -3 --version".';

/** Whole seconds, default 120, at most 600; a value that is not a positive number gives the default. */
export function timeoutOf(value: unknown): number {
  if (typeof value !== "number" || !Number.isFinite(value) || value <= 0) return COMMAND_SECONDS.default;
  return Math.min(COMMAND_SECONDS.max, Math.max(1, Math.round(value)));
}

const commandOf = (args: ToolArguments): string => textArgument(args.command);

export function checkCommand(args: ToolArguments): string | null {
  if (!useSettingsStore.getState().runCommands) return COMMANDS_OFF_CHECK;
  if (commandOf(args) === "") return "command is required";
  return null;
}

export function commandPreview(args: ToolArguments): ToolPreview {
  const command = commandOf(args);
  const reason = textArgument(args.reason);
  const harmless = harmlessCommand(command);
  return {
    kind: "command",
    title: "Run a command",
    body: command,
    details: [
      ...(reason ? [reason] : []),
      "Runs in your workspace folder",
      `Stops after ${timeoutOf(args.timeout_seconds)} s if still running`,
      ...(harmless ? [] : [DESTRUCTIVE_WARNING]),
    ],
    // The chat offers to run again unasked only a command shown to be harmless.
    allowLabel: harmless ? ALLOW_COMMAND : null,
  };
}

export function commandNote(run: WorkspaceCommandRun, timeout: number): string | null {
  if (`${run.stdout_tail}\n${run.stderr_tail}`.toLowerCase().includes(STORE_PYTHON_PLACEHOLDER)) return STORE_PYTHON_NOTE;
  if (run.timed_out) return `The command was stopped after ${timeout} s. Output above is what it produced until then.`;
  if (run.exit_code === 0) return null;
  const code = run.exit_code ?? "?";
  if (run.stderr_tail.trim() !== "") return `Exit code ${code}: read stderr before retrying.`;
  return `Exit code ${code} with no stderr. PowerShell reports 1 when any command on the line failed, so treat the commands that printed output as done and check the rest.`;
}

export async function runCommandTool(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  if (!useSettingsStore.getState().runCommands) return toolFailure(NAME, COMMANDS_OFF);
  const command = commandOf(args);
  if (command === "") return toolFailure(NAME, "command is required");
  const timeout = timeoutOf(args.timeout_seconds);
  const run = await wsRunCommand(command, timeout, crypto.randomUUID(), ctx.orgId, { readsOnly: harmlessCommand(command) });
  const note = commandNote(run, timeout);
  return toolSuccess(NAME, {
    command,
    exit_code: run.exit_code,
    timed_out: run.timed_out,
    duration_ms: run.duration_ms,
    stdout: run.stdout_tail,
    stderr: run.stderr_tail,
    stdout_bytes: run.stdout_bytes,
    stderr_bytes: run.stderr_bytes,
    log_path: run.log_path,
    ...(note ? { note } : {}),
    status_line: run.timed_out
      ? `stopped after ${timeout} s`
      : `exit ${run.exit_code ?? "?"} in ${(run.duration_ms / 1000).toFixed(1)} s`,
    artifacts: [{ kind: "workspace_file", path: run.log_path, label: "run log" }],
  });
}
