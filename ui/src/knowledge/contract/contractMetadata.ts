// What of a model's metadata is stored on a node: its type's contract fields
// and the applicability, normalised and cut to their limits.
import { cut, textOf } from "../text";
import { contractOf } from "./informationContract";

const RESERVED_KEYS = new Set(["origin", "section", "entity_type", "source"]);

const isObject = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

/** A list item: non-blank text, a finite number or a boolean, as trimmed text cut to `max`; "" otherwise. */
function itemText(value: unknown, max: number): string {
  const text = typeof value === "boolean" ? String(value) : textOf(value);
  return cut(text.trim(), max);
}

function itemList(value: unknown, maxChars: number, maxItems: number): string[] {
  const items = Array.isArray(value) ? value : [value];
  return items
    .map((v) => itemText(v, maxChars))
    .filter((t) => t !== "")
    .slice(0, maxItems);
}

function applicability(validFor: unknown): Record<string, unknown> {
  if (!isObject(validFor)) return {};
  const out: Record<string, unknown> = {};
  const generations = validFor.generations === undefined ? [] : itemList(validFor.generations, 60, 8);
  const options = validFor.options === undefined ? [] : itemList(validFor.options, 60, 8);
  const from = itemText(validFor.software_from, 40);
  const to = itemText(validFor.software_to, 40);
  if (generations.length > 0) out.valid_generations = generations;
  if (from) out.valid_software_from = from;
  if (to) out.valid_software_to = to;
  if (options.length > 0) out.valid_options = options;
  return out;
}

export function contractMetadata(nodeType: string, metadata: unknown): Record<string, unknown> {
  if (!isObject(metadata)) return {};
  const out = applicability(metadata.valid_for);
  for (const f of contractOf(nodeType)?.fields ?? []) {
    if (RESERVED_KEYS.has(f.key) || !Object.hasOwn(metadata, f.key)) continue;
    const value = metadata[f.key];
    if (value === undefined || value === null) continue;
    if (f.list) {
      const list = itemList(value, 500, 12);
      if (list.length > 0) out[f.key] = list;
    } else {
      const text = Array.isArray(value) ? value.map(textOf).filter((t) => t !== "").join("; ") : textOf(value);
      const kept = cut(text.trim(), 500);
      if (kept) out[f.key] = kept;
    }
  }
  return out;
}
