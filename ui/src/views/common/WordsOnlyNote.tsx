// One quiet line under a search while meaning search is off on this
// computer: the matches are by words only.
import { useMeaningSearchOff, WORDS_ONLY_NOTE } from "./meaningSearch";

export function WordsOnlyNote({ className = "" }: { className?: string }) {
  const off = useMeaningSearchOff();
  if (!off) return null;
  return <p className={`words-only-note ${className}`.trim()}>{WORDS_ONLY_NOTE}</p>;
}
