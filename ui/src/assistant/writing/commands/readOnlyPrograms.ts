// The short list of programs a harmless command may use: each only reads and
// prints, and each with a rule for its arguments, which must name nothing
// outside the folder the command runs in (no absolute path, no home, no
// parent folder) and no option that writes a file or runs a program. A
// program or an option that is not listed is not harmless: the rule says
// what is shown to be safe, never what looks dangerous.
import type { ShellWord } from "./shellSyntax";

type ProgramRule = (args: readonly ShellWord[]) => boolean;

/** Whether a path stays in the folder it is read from: not absolute, not home, no parent folder in it. */
export function staysInside(path: string): boolean {
  if (path.startsWith("/") || path.startsWith("~")) return false;
  return !path.split("/").includes("..");
}

// A wildcard after a leading dot can match ".." in some shells (dash).
const DOT_WILDCARD = /(?:^|\/)\.[^/]*[*?]/;
// An expansion that begins with a wildcard may begin with "-", and so reach
// the program as an option (a file named "-delete" in "find *").
const LEADING_WILDCARD = /^[*?]/;

interface ArgumentRules {
  /** Short options that write or run something. */
  refusedShort?: string;
  /** Long options that write or run something, refused also when abbreviated. */
  refusedLong?: readonly string[];
  /** Short options whose value follows: the rest of the word, else the next word. */
  valueShort?: string;
  /** Of those, the ones whose value is text (a pattern), not a path. */
  textShort?: string;
  /** Operands that are text, never opened: all of them (echo), or the first (grep's pattern). */
  textOperands?: "all" | "first";
  /** Options that give the pattern, so that no operand is one (grep -e, --file). */
  patternShort?: string;
  patternLong?: readonly string[];
  maxOperands?: number;
  /** One of its options writes or runs: an operand that may expand to an option is refused. */
  optionsCanWrite?: boolean;
  /** A wildcard could expand to more operands than it allows (uniq's second is its output). */
  noWildcards?: boolean;
}

const LONG_NAME = /^[a-z0-9][a-z0-9-]*$/i;
const SHORT_LETTER = /^[A-Za-z0-9]$/;

// getopt takes an abbreviation of a long option: --out for --output.
const matchesLong = (given: string, names: readonly string[] = []) =>
  names.some((name) => name.startsWith(given) || given.startsWith(name));

function wildcardAllowed(word: ShellWord, rules: ArgumentRules, optionsOpen: boolean): boolean {
  if (!word.pattern) return true;
  if (rules.noWildcards || DOT_WILDCARD.test(word.value)) return false;
  return !(rules.optionsCanWrite && optionsOpen && LEADING_WILDCARD.test(word.value));
}

/** The arguments of a program that reads and prints, as getopt reads them (options may follow operands). */
function argumentsAllowed(args: readonly ShellWord[], rules: ArgumentRules): boolean {
  let optionsOpen = true;
  let operands = 0;
  let patternGiven = false;
  for (let i = 0; i < args.length; i++) {
    const word = args[i]!;
    const value = word.value;
    if (!wildcardAllowed(word, rules, optionsOpen)) return false;
    if (optionsOpen && value === "--") {
      optionsOpen = false;
    } else if (optionsOpen && value.startsWith("--")) {
      const equals = value.indexOf("=");
      const name = equals < 0 ? value.slice(2) : value.slice(2, equals);
      if (!LONG_NAME.test(name) || matchesLong(name, rules.refusedLong)) return false;
      if (equals >= 0 && !staysInside(value.slice(equals + 1))) return false;
      if (matchesLong(name, rules.patternLong)) patternGiven = true;
    } else if (optionsOpen && value.startsWith("-") && value !== "-") {
      const letters = value.slice(1);
      for (let k = 0; k < letters.length; k++) {
        const letter = letters[k]!;
        if (!SHORT_LETTER.test(letter) || rules.refusedShort?.includes(letter)) return false;
        if (rules.patternShort?.includes(letter)) patternGiven = true;
        if (!rules.valueShort?.includes(letter)) continue;
        const text = rules.textShort?.includes(letter) ?? false;
        const rest = letters.slice(k + 1);
        if (rest === "") {
          const next = args[++i];
          if (next && !text && (!staysInside(next.value) || !wildcardAllowed(next, rules, false))) return false;
        } else if (!text && !staysInside(rest)) return false;
        break;
      }
    } else {
      operands++;
      if (rules.textOperands === "all") continue;
      if (rules.textOperands === "first" && operands === 1 && !patternGiven) continue;
      if (!staysInside(value)) return false;
    }
  }
  // A pattern option seen after the first operand makes that operand a path too.
  if (patternGiven && rules.textOperands === "first") return argumentsAllowed(args, { ...rules, textOperands: undefined });
  return rules.maxOperands === undefined || operands <= rules.maxOperands;
}

const withArguments =
  (rules: ArgumentRules = {}): ProgramRule =>
  (args) =>
    argumentsAllowed(args, rules);

const exactly =
  (...forms: string[][]): ProgramRule =>
  (args) =>
    forms.some((form) => form.length === args.length && form.every((w, i) => !args[i]!.pattern && args[i]!.value === w));

// cd into a folder inside, named plainly: the later paths of the line are
// then read from there, and none of them may climb out.
const cdRule: ProgramRule = (args) =>
  args.length === 1 && !args[0]!.pattern && !args[0]!.value.startsWith("-") && args[0]!.value !== "" && staysInside(args[0]!.value);

// find: its starting points, then an expression of tests that only match and
// print (-exec, -ok, -delete and the -fprint family are not among them).
const FIND_OPTIONS = new Set(["-H", "-L", "-P"]);
const FIND_WORDS = new Set(["(", ")", "!", ",", "-not", "-a", "-o", "-and", "-or", "-print", "-print0", "-ls", "-empty", "-true", "-false", "-depth", "-prune", "-quit", "-readable", "-writable", "-executable", "-nouser", "-nogroup", "-mount", "-xdev", "-daystart", "-noleaf", "-follow"]);
const FIND_TESTS = new Set(["-name", "-iname", "-path", "-ipath", "-wholename", "-iwholename", "-regex", "-iregex", "-regextype", "-lname", "-ilname", "-type", "-xtype", "-maxdepth", "-mindepth", "-size", "-mtime", "-mmin", "-atime", "-amin", "-ctime", "-cmin", "-used", "-newer", "-anewer", "-cnewer", "-samefile", "-user", "-group", "-uid", "-gid", "-perm", "-links", "-inum", "-printf"]);
const FIND_PATH_TESTS = new Set(["-newer", "-anewer", "-cnewer", "-samefile"]);
const beginsExpression = (value: string) => value.startsWith("-") || FIND_WORDS.has(value);

const findRule: ProgramRule = (args) => {
  let i = 0;
  while (i < args.length && FIND_OPTIONS.has(args[i]!.value)) i++;
  for (; i < args.length && !beginsExpression(args[i]!.value); i++) {
    const start = args[i]!;
    if (start.pattern && (LEADING_WILDCARD.test(start.value) || DOT_WILDCARD.test(start.value))) return false;
    if (!staysInside(start.value)) return false;
  }
  for (; i < args.length; i++) {
    const test = args[i]!;
    // An unquoted wildcard in the expression is expanded before find sees it.
    if (test.pattern) return false;
    if (FIND_WORDS.has(test.value)) continue;
    if (!FIND_TESTS.has(test.value)) return false;
    const value = args[++i];
    if (!value || value.pattern) return false;
    if (FIND_PATH_TESTS.has(test.value) && !staysInside(value.value)) return false;
  }
  return true;
};

// git: the commands that read the repository, with no option that writes a
// file, runs a program or points git at another repository or folder
// (-C, -c, --git-dir and the like come before the command and are refused).
const GIT_READS = withArguments({
  refusedLong: ["output", "ext-diff", "open-files-in-pager", "exec", "upload-pack", "receive-pack"],
  optionsCanWrite: true,
});
const GIT_COMMANDS = new Map<string, ProgramRule>([
  ...["status", "log", "diff", "show", "blame", "ls-files", "ls-tree", "rev-parse", "describe", "shortlog", "rev-list", "cat-file"].map(
    (name) => [name, GIT_READS] as [string, ProgramRule],
  ),
  // Listing only: a name would create, and the other options delete or rename.
  ["branch", (args) => args.every((a) => !a.pattern && ["-a", "-r", "-v", "-vv", "-l", "--all", "--remotes", "--list", "--show-current", "--verbose", "--no-color"].includes(a.value))],
  ["remote", (args) => args.every((a) => !a.pattern && ["-v", "--verbose"].includes(a.value))],
]);

const gitRule: ProgramRule = (args) => {
  let i = 0;
  while (i < args.length && args[i]!.value === "--no-pager") i++;
  const command = args[i];
  if (!command || command.pattern) return false;
  if (command.value === "--version") return i === args.length - 1;
  const rule = GIT_COMMANDS.get(command.value);
  return rule !== undefined && rule(args.slice(i + 1));
};

const READ_AND_PRINT = withArguments();
const TEXT_ONLY = withArguments({ textOperands: "all" });

/** The programs a harmless command may run, each with the rule for its arguments. */
export const READ_ONLY_PROGRAMS: ReadonlyMap<string, ProgramRule> = new Map<string, ProgramRule>([
  ...["ls", "cat", "head", "tail", "stat", "nl", "diff", "cmp"].map((name) => [name, READ_AND_PRINT] as [string, ProgramRule]),
  // A list of names read from a file may name files anywhere: wc and du
  // count them, the checksum tools check them.
  ...["wc", "du"].map((name) => [name, withArguments({ refusedLong: ["files0-from"] })] as [string, ProgramRule]),
  ...["md5sum", "sha1sum", "sha256sum", "sha512sum"].map(
    (name) => [name, withArguments({ refusedShort: "c", refusedLong: ["check"] })] as [string, ProgramRule],
  ),
  ...["echo", "printf", "basename", "dirname", "tr", "which", "pwd", "true", "false", ":"].map((name) => [name, TEXT_ONLY] as [string, ProgramRule]),
  ...["grep", "egrep", "fgrep"].map(
    (name) =>
      [name, withArguments({ textOperands: "first", valueShort: "efABCmdD", textShort: "eABCmdD", patternShort: "ef", patternLong: ["regexp", "file"] })] as [
        string,
        ProgramRule,
      ],
  ),
  ["cut", withArguments({ valueShort: "bcdf", textShort: "bcdf" })],
  // sort writes with -o and runs a program to compress; a list of names it
  // reads (--files0-from) may name files anywhere, and sort prints them.
  [
    "sort",
    withArguments({
      refusedShort: "oT",
      refusedLong: ["output", "temporary-directory", "compress-program", "files0-from"],
      valueShort: "kSt",
      textShort: "kSt",
      optionsCanWrite: true,
    }),
  ],
  // uniq writes its second operand.
  ["uniq", withArguments({ valueShort: "fsw", textShort: "fsw", maxOperands: 1, noWildcards: true, optionsCanWrite: true })],
  // file writes a compiled magic file with -C, and reads names from a list with -f.
  ["file", withArguments({ refusedShort: "Cf", refusedLong: ["compile", "files-from"], valueShort: "meFP", textShort: "eFP", optionsCanWrite: true })],
  ["find", findRule],
  ["git", gitRule],
  ["cd", cdRule],
  // Whether an interpreter is there, as the assistant is told to check first.
  ["python3", exactly(["--version"], ["-V"])],
  ["python", exactly(["--version"], ["-V"])],
  ["node", exactly(["--version"], ["-v"])],
]);
