// Whether a shell command can delete or change things beyond the workspace.
// It decides only the card's warning and whether the card offers to allow the
// command again: every command waits for its own approval. A word rule cannot
// tell a command from an argument (xargs rm, find -exec rm), so a word counts
// wherever it stands; a false alarm costs one more card, a miss an allowance.

// Where a command word can begin: the line's start, a blank, a separator, a
// bracket, a backquote or a quote (sh -c 'rm …').
const START = String.raw`(?:^|[\s;&|(){}\x60"'])`;
// The folder a program is run from (/bin/, ./, C:\Windows\), or a backslash
// that skips a shell alias.
const FOLDER = String.raw`(?:[^\s;&|(){}\x60"']*[\/\\])?`;
// Where a command word ends: a blank, the end, a separator, a quote or a redirection.
const END = String.raw`(?:\.exe)?(?=$|[\s;&|(){}\x60"'<>])`;

const programs = (names: string) => new RegExp(`${START}${FOLDER}(?:${names})${END}`);

// Programs that remove, overwrite, end or raise; the subcommands that delete
// (kubectl delete, terraform destroy); eval and iex run a text as code.
const PROGRAMS = programs(
  [
    "rm|rmdir|rd|del|erase|ri|unlink|shred|truncate|wipefs|format|mkfs(?:\\.[a-z0-9]+)?|dd|diskpart|fdisk|parted",
    "shutdown|reboot|halt|poweroff|sudo|doas|su|chmod|chown|kill|killall|pkill|taskkill|mv|delete|destroy|eval|iex",
  ].join("|"),
);
const POWERSHELL = [
  "remove-item",
  "move-item",
  "clear-content",
  "stop-process",
  "stop-computer",
  "restart-computer",
  "set-executionpolicy",
  "invoke-expression",
];
const GIT = /\bgit\s+(?:push\b|reset\s+--hard\b|clean\b|checkout\s+--|branch\s+-d\b)/;
// Options that make an ordinary program delete: find -delete, rsync --delete
// and --remove-source-files, tar --remove-files.
const DELETING_OPTIONS = /(?:^|\s)(?:--?delete(?:-[a-z]+)?|--remove-(?:source-)?files)(?=$|[\s=;&|)])/;
const FORK_BOMB = /:\(\)\s*\{/;

// A path that leads out of the workspace folder: home, the root, a variable,
// a parent folder, a drive or a network share (quoted or not). Devices are
// under the root, /dev/null included.
const OUTSIDE = String.raw`["']?(?:~|\/|\\|\$|%|\.\.(?:[\/\\]|$|["'\s])|[a-z]:)`;
// A redirection (>, >>, 2>, &>, >|), an output option (curl -o, wget -O; the
// text is lower-cased) or tee, into such a path; or a program that copies,
// links, unpacks or edits in place, with such a path among its arguments
// (cp x ~/.bashrc, tar -xf a.tgz -C ~, sed -i … /etc/hosts): it may write there.
const WRITES_OUTSIDE = new RegExp(
  [
    String.raw`>\|?\s*${OUTSIDE}`,
    String.raw`(?:^|\s)(?:-o|--output|--output-document)(?:\s+|=)?${OUTSIDE}`,
    String.raw`${START}${FOLDER}tee(?:\s+-\S+)*\s+${OUTSIDE}`,
    String.raw`${START}${FOLDER}(?:cp|copy|xcopy|robocopy|install|ln|rsync|scp|tar|unzip|7z|sed|patch)${END}[^;&|\n]*\s${OUTSIDE}`,
  ].join("|"),
);
const PIPED_INTO_SHELL =
  /\b(?:curl|wget|iwr|irm|invoke-webrequest|invoke-restmethod)\b[^|]*\|\s*(?:sudo\s+)?(?:sh|bash|zsh|dash|ksh|python[\d.]*|perl|ruby|node|php|pwsh|powershell|iex)\b/;

// Interpreters given code inline: the card shows the code, but not what it
// does, and inline code can do anything its interpreter can. Each with the
// option that takes the code, alone or among short options (perl -ne, bash -lc).
const INLINE: readonly [interpreters: string, option: string][] = [
  [String.raw`python[\d.]*|py|pypy[\d.]*`, String.raw`-[a-z]*c[a-z]*`],
  ["perl|ruby|lua(?:jit)?|rscript|r|julia|osascript", String.raw`-[a-z]*e[a-z]*`],
  ["node|nodejs|bun", String.raw`-[a-z]*[ep][a-z]*|--eval|--print`],
  ["deno", "eval"],
  ["php", String.raw`-[a-z]*r[a-z]*`],
  ["sh|bash|zsh|dash|ksh|fish|busybox\\s+sh", String.raw`-[a-z]*c[a-z]*`],
  ["powershell|pwsh", String.raw`[-/](?:c|command|e|ec|enc|encodedcommand)`],
  ["cmd", String.raw`\/[ckr]`],
];
const INLINE_CODE = INLINE.map(
  ([interpreters, option]) => new RegExp(`${START}${FOLDER}(?:${interpreters})${END}(?:\\s+-\\S+)*?\\s+(?:${option})(?=$|[\\s"'])`),
);

export function destructive(command: string): boolean {
  const text = command.toLowerCase();
  return (
    PROGRAMS.test(text) ||
    POWERSHELL.some((word) => text.includes(word)) ||
    GIT.test(text) ||
    DELETING_OPTIONS.test(text) ||
    FORK_BOMB.test(text) ||
    WRITES_OUTSIDE.test(text) ||
    PIPED_INTO_SHELL.test(text) ||
    INLINE_CODE.some((rule) => rule.test(text))
  );
}
