// Filing a node by rule: a subsystem whose title words the node's text
// carries, else a domain by the node's type, else by the keyword table.
import { cut } from "../text";
import type { SpineSlot } from "./spineOps";

export interface FilableNode {
  title: string | null;
  content: string | null;
  node_type: string | null;
}

const TYPE_RULES: readonly [string, RegExp][] = [
  ["sw_module", /software|dataprep|data/],
  ["principle", /physic|principle/],
  ["signal", /electronic|control/],
];

const KEYWORD_RULES: readonly [RegExp, RegExp][] = [
  [
    /job file|oasis|gds|xml|file format|dataprep|data prep|check-?in|conversion|software|version|license|correction|recipe|algorithm/,
    /software|dataprep|data|recipe/,
  ],
  [/beam|electron|optic|aperture|blank|deflect|dose|column|gun|source|lens|illuminat|projection/, /beam|optic|column|plasma|beamline|illumination/],
  [/stage|interferomet|chuck|clamp|vibration|robot|handl|loader|motion/, /mechanic|stage|motion|handling|end station/],
  [/vacuum|pump|load ?lock|chamber|pressure|purge|\bgas\b|mfc/, /vacuum|environment|gas/],
  [/power|supply|voltage|board|controller|timing|servo|sensor|electronic|signal|datapath/, /electronic|control/],
  [/resist|mask|blank|substrate|wafer|develop|defect|particle|contaminat|overlay|registration|\bcd\b/, /process|material/],
  [/scatter|coulomb|charg|heating|physic|principle|theory/, /physic|principle/],
];

const MIN_WORD = 4;
const DECISIVE_WORD = 6;

const titleWords = (title: string): string[] => title.toLowerCase().split(/[^\p{L}]+/u).filter((w) => [...w].length >= MIN_WORD);

function byTitleWords(text: string, slots: readonly SpineSlot[]): SpineSlot | null {
  for (const slot of slots) {
    if (slot.kind === "domain") continue;
    const found = titleWords(slot.title).filter((w) => text.includes(w));
    if (found.some((w) => [...w].length >= DECISIVE_WORD) || found.length >= 2) return slot;
  }
  return null;
}

const domainMatching = (domains: readonly SpineSlot[], pattern: RegExp) => domains.find((d) => pattern.test(d.title.toLowerCase())) ?? null;

/** The slot the rules file the node under, or null. */
export function classifyNodeToSlot(node: FilableNode, slots: readonly SpineSlot[]): SpineSlot | null {
  const text = `${node.title ?? ""} ${cut(node.content ?? "", 300)}`.toLowerCase();
  const bySubsystem = byTitleWords(text, slots);
  if (bySubsystem) return bySubsystem;
  const domains = slots.filter((s) => s.kind === "domain");
  for (const [type, pattern] of TYPE_RULES) {
    if (node.node_type !== type) continue;
    const d = domainMatching(domains, pattern);
    if (d) return d;
  }
  for (const [words, pattern] of KEYWORD_RULES) {
    if (!words.test(text)) continue;
    const d = domainMatching(domains, pattern);
    if (d) return d;
  }
  return null;
}
