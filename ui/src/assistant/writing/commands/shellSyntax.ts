// A command line read as the shell reads it, for the plain part of its
// language only: words with their quotes removed, redirections, and simple
// commands joined by ";", "&&", "||", "|" and line breaks. Whatever could make
// the shell run or read something the text does not spell out (variables,
// substitutions, backslash escapes, here-documents, subshells, groups, brace
// and tilde expansion, background jobs, hidden characters) gives no reading
// at all, so the caller sees exactly the words the program will receive.
//
// The command runs under the user's login shell (bash, zsh, dash, fish…),
// so the subset is one that all of them read alike: a backslash, which fish
// reads even inside single quotes and sh does not, is refused everywhere.

export interface ShellWord {
  /** The word as written. */
  raw: string;
  /** The word as the program receives it, quotes removed (before any file-name expansion). */
  value: string;
  /** Written with a quote anywhere in it. */
  quoted: boolean;
  /** Holds an unquoted "*" or "?": the shell replaces it by the matching file names. */
  pattern: boolean;
}

export interface ShellRedirection {
  /** The file descriptor written before the operator ("2" of "2>"), or null. */
  fd: number | null;
  op: string;
  target: ShellWord;
}

export interface SimpleCommand {
  words: ShellWord[];
  redirections: ShellRedirection[];
}

type Token = { kind: "word"; word: ShellWord } | { kind: "op"; op: string; fd: number | null };

// Longest first, so "&&" is read before "&" and "<<<" before "<<".
const OPERATORS = [";;&", "<<<", "<<-", "&>>", "&&", "||", "|&", ";;", ";&", "<<", "<>", "<&", ">>", ">&", ">|", "&>", "|", "&", ";", "<", ">", "(", ")"];
const OPERATOR_START = new Set(["|", "&", ";", "<", ">", "(", ")"]);
// A here-document ("<<", "<<-") is not among them: its lines are data, read
// by rules of their own, so a line with one gets no reading.
const REDIRECTIONS = new Set(["<", ">", ">>", ">|", "<&", ">&", "&>", "&>>", "<>", "<<<"]);
// Between two commands; after the joining ones another command must follow.
const SEPARATORS = new Set([";", "\n", "&&", "||", "|", "|&"]);
const JOINING = new Set(["&&", "||", "|", "|&"]);

// Controls but the line break and the tab, format characters (bidirectional
// marks, zero-width characters), line and paragraph separators, and spaces
// other than the plain one: the card shows them as marks, and no shell reads
// them as a reader of the card would.
const HIDDEN = /[\p{Cc}\p{Cf}\p{Zl}\p{Zp}\p{Zs}]/u;
// What an unquoted word may hold besides the two wildcards: letters, digits
// and the punctuation of paths, options and values. "#" only inside a word,
// "=" not first (zsh expands "=name" to a program's path).
const PLAIN = /[\p{L}\p{N}_./:,+%@=#-]/u;
// Inside double quotes nothing may expand or escape.
const EXPANDS_IN_DOUBLE_QUOTES = /[$`\\!]/;

// A "~" right after one of these, inside a word (HEAD~1), is no home folder in any shell.
const AFTER_LETTER = /[\p{L}\p{N}_.-]$/u;

const isHidden = (char: string) => char !== "\n" && char !== "\t" && char !== " " && HIDDEN.test(char);

/** The tokens of the command line, or null when it holds anything outside the plain subset. */
function tokens(text: string): Token[] | null {
  for (const char of text) if (isHidden(char)) return null;
  const out: Token[] = [];
  let word: ShellWord | null = null;
  const endWord = () => {
    if (word) out.push({ kind: "word", word });
    word = null;
  };
  const extend = (raw: string, value: string, quoted: boolean, pattern: boolean) => {
    word ??= { raw: "", value: "", quoted: false, pattern: false };
    word.raw += raw;
    word.value += value;
    word.quoted ||= quoted;
    word.pattern ||= pattern;
  };

  let at = 0;
  while (at < text.length) {
    // Whole code points, so a letter outside the first plane stays one.
    const char = String.fromCodePoint(text.codePointAt(at)!);
    if (char === " " || char === "\t") {
      endWord();
      at++;
    } else if (char === "\n") {
      endWord();
      out.push({ kind: "op", op: "\n", fd: null });
      at++;
    } else if (char === "#" && word === null) {
      // A comment runs to the end of its line; the shell reads none of it.
      const end = text.indexOf("\n", at);
      at = end < 0 ? text.length : end;
    } else if (char === "'" || char === '"') {
      const end = text.indexOf(char, at + 1);
      if (end < 0) return null;
      const inside = text.slice(at + 1, end);
      if (inside.includes("\\")) return null;
      if (char === '"' && EXPANDS_IN_DOUBLE_QUOTES.test(inside)) return null;
      extend(text.slice(at, end + 1), inside, true, false);
      at = end + 1;
    } else if (OPERATOR_START.has(char)) {
      const op = OPERATORS.find((o) => text.startsWith(o, at))!;
      // "2>": a word of digits right before a redirection names its descriptor.
      let fd: number | null = null;
      const digits = word as ShellWord | null;
      if (digits && !digits.quoted && /^\d+$/.test(digits.raw) && (op.startsWith("<") || op.startsWith(">"))) {
        fd = Number(digits.raw);
        word = null;
      } else endWord();
      out.push({ kind: "op", op, fd });
      at += op.length;
    } else if (char === "*" || char === "?") {
      extend(char, char, false, true);
      at++;
    } else if (char === "~" && AFTER_LETTER.test((word as ShellWord | null)?.raw ?? "")) {
      extend(char, char, false, false);
      at++;
    } else if (PLAIN.test(char) && !(char === "=" && word === null)) {
      extend(char, char, false, false);
      at += char.length;
    } else {
      // $ ` \ { } [ ] ~ ^ ! and anything else unquoted.
      return null;
    }
  }
  endWord();
  return out;
}

/**
 * The simple commands of the line in order, or null when the line is not
 * plain or not complete (an operator with nothing after it, "; ;").
 */
export function readShellCommands(text: string): SimpleCommand[] | null {
  const read = tokens(text);
  if (!read) return null;
  const commands: SimpleCommand[] = [];
  let current: SimpleCommand = { words: [], redirections: [] };
  let needsCommand = false;
  for (let i = 0; i < read.length; i++) {
    const token = read[i]!;
    if (token.kind === "word") {
      current.words.push(token.word);
      continue;
    }
    if (REDIRECTIONS.has(token.op)) {
      const target = read[i + 1];
      if (target?.kind !== "word") return null;
      current.redirections.push({ fd: token.fd, op: token.op, target: target.word });
      i++;
      continue;
    }
    if (!SEPARATORS.has(token.op)) return null;
    const empty = current.words.length === 0 && current.redirections.length === 0;
    if (empty) {
      // Blank lines, and a line break after "&&" or "|", are nothing.
      if (token.op === "\n") continue;
      return null;
    }
    commands.push(current);
    current = { words: [], redirections: [] };
    needsCommand = JOINING.has(token.op);
  }
  if (current.words.length > 0 || current.redirections.length > 0) commands.push(current);
  else if (needsCommand) return null;
  return commands;
}
