// How a procedure's name is compared with the titles recorded: the words that
// carry its meaning, each reduced to a stem, so that "replacing the pumps"
// finds "Pump replacement".

const FILLER = new Set([
  "the", "a", "an", "of", "for", "to", "on", "in", "at", "and", "or", "with", "from", "by", "how", "do", "does", "i", "we", "you",
  "my", "our", "your", "this", "that", "it", "its", "procedure", "procedures", "step", "steps", "process", "instruction",
  "instructions", "guide",
]);

const DOUBLED = /([bdgmnpt])\1$/;

const undouble = (word: string): string => (DOUBLED.test(word) ? word.slice(0, -1) : word);

/** One word's stem: plural and derived endings taken off, then a final "e". */
export function procedureStem(word: string): string {
  let w = word;
  if (w.length > 4 && (w.endsWith("ments") || w.endsWith("tions"))) w = w.slice(0, -1);
  if (w.length > 7 && w.endsWith("ment")) w = w.slice(0, -4);
  else if (w.length > 6 && w.endsWith("ion")) w = w.slice(0, -3);
  else if (w.length > 5 && w.endsWith("ing")) w = undouble(w.slice(0, -3));
  else if (w.length > 4 && w.endsWith("ed")) w = undouble(w.slice(0, -2));
  else if (w.length > 4 && w.endsWith("es")) w = w.slice(0, -2);
  else if (w.length > 3 && w.endsWith("s") && !/(ss|us|is)$/.test(w)) w = w.slice(0, -1);
  if (w.length > 4 && w.endsWith("e")) w = w.slice(0, -1);
  return w;
}

/** The stems of the words of a name or title, filler words left out. */
export function procedureWords(text: string): string[] {
  return text
    .toLowerCase()
    .split(/[^\p{L}\p{N}]+/u)
    .filter((w) => w !== "" && !FILLER.has(w))
    .map(procedureStem);
}

/** Every word of the name is among the title's words. */
export function namesProcedure(name: string, title: string): boolean {
  const wanted = procedureWords(name);
  if (wanted.length === 0) return false;
  const words = new Set(procedureWords(title));
  return wanted.every((w) => words.has(w));
}
