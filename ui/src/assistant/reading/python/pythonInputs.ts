// The workspace files a calculation gets as read-only copies under /data:
// named by the list the model sent, read within one budget for all of them,
// and given names the page accepts, each used once.
import { bytesToBase64, errorText, isTooLarge, runtimeMegabytes, tooLargeMegabytes } from "../../../foundation/native";
import { wsReadBinary } from "../../../foundation/workspace";
import { fileNameOf } from "../toolArguments";

export const MAX_PYTHON_FILES = 20;
export const INPUT_BUDGET_BYTES = 20_000_000;
const BUDGET_MB = runtimeMegabytes(INPUT_BUDGET_BYTES);
export const MAX_INPUT_NAME_BYTES = 200;
const MAX_KEPT_EXTENSION = 12;

/** The paths the model named: a list, a JSON list as text, or paths separated by commas. */
export function inputPaths(value: unknown): string[] {
  let list: unknown = value;
  if (typeof value === "string") {
    const text = value.trim();
    if (text.startsWith("[")) {
      try {
        list = JSON.parse(text);
      } catch {
        list = text.split(",");
      }
    } else list = text === "" ? [] : text.split(",");
  }
  if (!Array.isArray(list)) return [];
  return list.map((p) => (typeof p === "string" ? p.trim() : "")).filter((p) => p !== "");
}

const encoder = new TextEncoder();
const utf8Length = (text: string) => encoder.encode(text).length;

/** The first characters of `text` that fit in `bytes` UTF-8 bytes (never splitting a character). */
function fitBytes(text: string, bytes: number): string {
  let out = "";
  let used = 0;
  for (const ch of text) {
    const size = utf8Length(ch);
    if (used + size > bytes) break;
    out += ch;
    used += size;
  }
  return out;
}

/**
 * A file name the calculation page takes: no control characters, not hidden,
 * at most 200 bytes. Blanks are trimmed before the leading dots go, so " .env"
 * cannot come out hidden.
 */
export function inputName(path: string): string {
  const name =
    fileNameOf(path)
      .replace(/[\u0000-\u001f\u007f-\u009f]/g, "-")
      .trim()
      .replace(/^\.+/, "")
      .trim() || "input";
  if (utf8Length(name) <= MAX_INPUT_NAME_BYTES) return name;
  const dot = name.lastIndexOf(".");
  const extension = dot > 0 && name.length - dot - 1 <= MAX_KEPT_EXTENSION ? name.slice(dot) : "";
  return fitBytes(extension ? name.slice(0, dot) : name, MAX_INPUT_NAME_BYTES - utf8Length(extension)) + extension;
}

/** Each name once: a repeat gets "2-", "3-" … in front. */
export function uniqueNames(names: readonly string[]): string[] {
  const used = new Set<string>();
  return names.map((name) => {
    let candidate = name;
    for (let n = 2; used.has(candidate); n++) candidate = `${n}-${name}`;
    used.add(candidate);
    return candidate;
  });
}

export interface PythonInput {
  name: string;
  data: string;
}

export type InputsOutcome = { ok: true; files: PythonInput[] } | { ok: false; error: string };

/** Reads the inputs one after the other, each allowed what the earlier ones left of the budget. */
export async function readPythonInputs(space: string, paths: readonly string[]): Promise<InputsOutcome> {
  const read: Uint8Array[] = [];
  let used = 0;
  for (const [i, path] of paths.entries()) {
    const left = INPUT_BUDGET_BYTES - used;
    if (left <= 0) return { ok: false, error: `The input files are over ${BUDGET_MB} MB together: pass fewer or smaller ones.` };
    try {
      const file = await wsReadBinary(path, left, space);
      used += file.data.length;
      read.push(file.data);
    } catch (e) {
      if (isTooLarge(e)) {
        const size = tooLargeMegabytes(e) ?? "over " + runtimeMegabytes(left);
        return {
          ok: false,
          error:
            i === 0
              ? `"${path}" is ${size} MB; the inputs may be ${BUDGET_MB} MB together. Pass a smaller file, or a part of it.`
              : `${path} is ${size} MB, and only ${runtimeMegabytes(left)} MB of the ${BUDGET_MB} MB for the inputs together is left. Pass fewer or smaller files, or a part of it.`,
        };
      }
      return { ok: false, error: `Could not read "${path}" from the workspace: ${errorText(e).slice(0, 160)}` };
    }
  }
  const names = uniqueNames(paths.map(inputName));
  return { ok: true, files: read.map((data, i) => ({ name: names[i], data: bytesToBase64(data) })) };
}
