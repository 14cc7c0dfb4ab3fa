// Applicability: knowledge that holds only for some generations, software
// versions or options carries it in its metadata's valid_* fields.
import { objectOf, textOf } from "../text";

export interface ValidFor {
  generations: string[];
  software_from: string | null;
  software_to: string | null;
  options: string[];
}

function texts(value: unknown): string[] {
  const items = Array.isArray(value) ? value : value === undefined || value === null ? [] : [value];
  return items.map((v) => textOf(v).trim()).filter((v) => v !== "");
}

function bound(value: unknown): string | null {
  const t = textOf(value).trim();
  return t === "" ? null : t;
}

/** A node's applicability from its metadata (an object or JSON text); null when it states none. */
export function validForOf(metadata: unknown): ValidFor | null {
  const m = objectOf(metadata);
  const vf: ValidFor = {
    generations: texts(m.valid_generations),
    software_from: bound(m.valid_software_from),
    software_to: bound(m.valid_software_to),
    options: texts(m.valid_options),
  };
  const none = vf.generations.length === 0 && !vf.software_from && !vf.software_to && vf.options.length === 0;
  return none ? null : vf;
}

/** "generation B; software 4.2 and later; with cooling", as a reader sees it. */
export function validForLine(vf: ValidFor): string {
  const parts: string[] = [];
  if (vf.generations.length === 1) parts.push(`generation ${vf.generations[0]}`);
  else if (vf.generations.length > 1) parts.push(`generations ${vf.generations.join(", ")}`);
  if (vf.software_from && vf.software_to) parts.push(`software ${vf.software_from} to ${vf.software_to}`);
  else if (vf.software_from) parts.push(`software ${vf.software_from} and later`);
  else if (vf.software_to) parts.push(`software up to ${vf.software_to}`);
  if (vf.options.length > 0) parts.push(`with ${vf.options.join(", ")}`);
  return parts.join("; ");
}
