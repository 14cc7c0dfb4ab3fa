// The name a machine's index goes by, and what a document is about beyond its
// machine. A document's own identity never renames the machine: the registry
// has the last word, then the index's own name, and only then the identity.
import { collapse } from "../text";
import type { DocumentIdentity } from "./additions";

const tidy = (v: string | null | undefined): string => collapse(v ?? "");

const escaped = (text: string): string => text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

function standsAsWholeWord(part: string, name: string): boolean {
  return new RegExp(`(^|[^\\p{L}\\p{N}])${escaped(part)}($|[^\\p{L}\\p{N}])`, "iu").test(name);
}

export function machineNameFromIdentity(identity: DocumentIdentity | null | undefined, machineKey: string): string {
  let name = "";
  for (const part of [identity?.vendor, identity?.equipment, identity?.model].map(tidy)) {
    if (part === "" || (name !== "" && standsAsWholeWord(part, name))) continue;
    if (name !== "" && part.toLowerCase().startsWith(`${name.toLowerCase()} `)) name = part;
    else name = name === "" ? part : `${name} ${part}`;
  }
  return name === "" ? machineKey : name;
}

export interface MergeNameSources {
  registeredName?: string | null;
  rootDisplayName?: string | null;
  identity?: DocumentIdentity | null;
  machineKey: string;
}

export function machineNameForMerge(s: MergeNameSources): string {
  return tidy(s.registeredName) || tidy(s.rootDisplayName) || machineNameFromIdentity(s.identity, s.machineKey);
}

/** Lower-cased runs of letters and of digits: "BW300" gives bw and 300. */
const wordsOf = (text: string): string[] => text.toLowerCase().match(/\p{L}+|\p{N}+/gu) ?? [];

export function documentSubject(identity: DocumentIdentity | null | undefined, machineName: string): string | null {
  const nameWords = new Set(wordsOf(machineName));
  const kept: string[] = [];
  for (const part of [identity?.equipment, identity?.model].map(tidy)) {
    if (part === "") continue;
    const words = wordsOf(part);
    if (words.every((w) => nameWords.has(w))) continue;
    if (kept.some((k) => k.toLowerCase().includes(part.toLowerCase()))) continue;
    kept.push(part);
  }
  const vendor = tidy(identity?.vendor);
  const vendorStands = vendor !== "" && !wordsOf(vendor).some((w) => nameWords.has(w));
  if (kept.length === 0) return vendorStands ? vendor : null;
  return (vendorStands ? [vendor, ...kept] : kept).join(" ");
}
