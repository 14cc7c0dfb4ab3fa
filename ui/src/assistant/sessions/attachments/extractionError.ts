// The sentence shown when a document could not be extracted: MinerU's own
// failures in plain words, anything else with the paths of this computer
// (home folders, temporary folders, the application-data directory) hidden.
import { cut } from "../../../knowledge/text";

export const MINERU_MISSING = "MinerU is not installed on this machine.";
export const MINERU_TIMED_OUT = "MinerU timed out — try a smaller document.";
export const MINERU_FAILED = "Extraction failed — the document format may not be supported.";
export const EXTRACTION_FAILED = "Extraction failed.";
const ERROR_MAX = 200;
const HIDDEN = "<path>";

// A path runs to the next blank or quote; punctuation that ends the sentence stays outside it.
const PATH_TAIL = String.raw`(?:[^\s"'<>]*[^\s"'<>.,;:!?)\]])?`;
const LOCAL_PATHS = new RegExp(String.raw`(?<![\w./-])(?:/home/|/root(?![\w.-])|/var/tmp(?![\w.-])|/tmp(?![\w.-]))${PATH_TAIL}`, "g");

const escapeRegExp = (text: string): string => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

/** The text with this computer's paths replaced by "<path>". */
export function hideLocalPaths(text: string, dataDir?: string | null): string {
  let out = text;
  const dir = dataDir?.replace(/\/+$/, "");
  if (dir) out = out.replace(new RegExp(`${escapeRegExp(dir)}${PATH_TAIL}`, "g"), HIDDEN);
  return out.replace(LOCAL_PATHS, HIDDEN);
}

export function extractionErrorText(error: string, dataDir?: string | null): string {
  const raw = error.trim();
  if (/^MinerU not installed/i.test(raw)) return MINERU_MISSING;
  if (/timed out|timeout/i.test(raw)) return MINERU_TIMED_OUT;
  if (/mineru/i.test(raw)) return MINERU_FAILED;
  return cut(hideLocalPaths(raw, dataDir).trim(), ERROR_MAX) || EXTRACTION_FAILED;
}
