// Whether a shell command can delete or change things beyond the workspace.
// It decides only the card's warning and whether the card offers to allow the
// command again: every command waits for its own approval.

// Programs that remove, overwrite, end or raise: as a word at the start of a
// command (the line's start, or after a blank, ";", "&", "|", "(" or "`").
const PROGRAMS =
  /(?:^|[\s;&|(`])(?:rm|rmdir|del|erase|format|mkfs(?:\.[a-z0-9]+)?|dd|diskpart|shutdown|reboot|halt|sudo|doas|su|chmod|chown|kill|killall|pkill|taskkill|mv)(?:\s|$)/;
const POWERSHELL = ["remove-item", "move-item", "clear-content", "stop-process", "stop-computer", "restart-computer", "set-executionpolicy"];
const GIT = /\bgit\s+(?:push\b|reset\s+--hard\b|clean\b|checkout\s+--|branch\s+-d\b)/;
const FORK_BOMB = /:\(\)\s*\{/;
// Writing into a device; the null device and the output streams change nothing.
const INTO_DEVICE = />\s*\/dev\//;
const PIPED_INTO_SHELL = /\b(?:curl|wget)\b[^|]*\|\s*(?:sudo\s+)?(?:sh|bash|zsh)\b/;

export function destructive(command: string): boolean {
  const text = command.toLowerCase();
  return (
    PROGRAMS.test(text) ||
    POWERSHELL.some((word) => text.includes(word)) ||
    GIT.test(text) ||
    FORK_BOMB.test(text) ||
    INTO_DEVICE.test(text) ||
    PIPED_INTO_SHELL.test(text)
  );
}
