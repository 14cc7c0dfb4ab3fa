// Whether a shell command is shown to be harmless: read as the shell reads it,
// every command of the line is one of the read-only programs with arguments
// that stay in the workspace, and every redirection only sends output away
// (to /dev/null or another stream) or reads a file inside. Anything else,
// including everything this reading cannot follow, is not harmless: its card
// warns, and no allowance ever lets it run without a card. The model's
// commands may come from a document it read, so nothing here trusts a word
// of the command's author.
import { READ_ONLY_PROGRAMS, staysInside } from "./readOnlyPrograms";
import { readShellCommands, type ShellRedirection, type ShellWord } from "./shellSyntax";

const DISCARDING = new Set([">", ">>", ">|", "&>", "&>>"]);
const DUPLICATING = new Set([">&", "<&"]);

function redirectionHarmless({ op, target }: ShellRedirection): boolean {
  if (target.pattern) return false;
  if (DISCARDING.has(op)) return target.value === "/dev/null";
  if (DUPLICATING.has(op)) return /^\d+$/.test(target.value);
  if (op === "<") return staysInside(target.value);
  return false;
}

function programHarmless([program, ...args]: readonly ShellWord[]): boolean {
  // The program as written plainly: a quoted or escaped name is no one's habit.
  if (!program || program.quoted || program.pattern) return false;
  const rule = READ_ONLY_PROGRAMS.get(program.value);
  return rule !== undefined && rule(args);
}

export function harmlessCommand(command: string): boolean {
  const commands = readShellCommands(command);
  if (!commands || commands.length === 0) return false;
  return commands.every((c) => c.redirections.every(redirectionHarmless) && programHarmless(c.words));
}
