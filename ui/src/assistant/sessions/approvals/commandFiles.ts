// Whether a shell command names a workspace file. An allowed command runs the
// file as it was when the user allowed it; once the file changes, the command
// is no longer the one approved. Named loosely on purpose: by the file's name
// anywhere in the command (so "cd tools && python3 calc.py" names
// tools/calc.py) and by its name without extension (python3 -m tools.calc),
// case ignored. A name read too often costs one more card.
import { withoutLeadingSlashes } from "../../../foundation/workspace/paths";

// What a name in a command stands between: anything but a letter, a digit, "_" or "-".
const NAME_CHAR = /[\p{L}\p{N}_-]/u;

function containsWord(text: string, word: string): boolean {
  for (let at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
    const before = at === 0 ? "" : text[at - 1]!;
    const after = text[at + word.length] ?? "";
    if (!NAME_CHAR.test(before) && !NAME_CHAR.test(after)) return true;
  }
  return false;
}

/** The names a command may call the file by: its name, and its name without extension. */
function namesOf(path: string): string[] {
  const name = withoutLeadingSlashes(path.trim()).split("/").pop()!.toLowerCase();
  const dot = name.lastIndexOf(".");
  const stem = dot > 0 ? name.slice(0, dot) : "";
  return [name, stem].filter((n) => n !== "" && n !== "." && n !== "..");
}

export function commandNamesFile(command: string, path: string): boolean {
  const text = command.toLowerCase();
  return namesOf(path).some((name) => containsWord(text, name));
}
