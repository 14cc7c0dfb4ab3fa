// The slug of an index area: the same area written as a title, a plural or
// with the machine's own name in front always comes out as one slug.

const WORD_RUN = /[\p{L}\p{N}]+/gu;
const SLUG_MAX = 48;

/** The words of a machine key: split at separators and where letters meet digits ("acme-bw300": acme, bw, 300). */
export function machineKeyWords(machineKey: string): string[] {
  return (machineKey.toLowerCase().match(/\p{L}+|\p{N}+/gu) ?? []);
}

/** Every run of consecutive key words joined without separators. */
export function machineWords(machineKey: string): Set<string> {
  const words = machineKeyWords(machineKey);
  const out = new Set<string>();
  for (let i = 0; i < words.length; i++) {
    let joined = "";
    for (let j = i; j < words.length; j++) out.add((joined += words[j]));
  }
  return out;
}

const KEPT_ENDINGS = ["ss", "us", "is", "os", "as", "series", "species"];
const ES_ENDINGS = ["ches", "shes", "xes", "zes"];

/** The singular of an area's last word, by the few English endings the index meets. */
export function singularWord(word: string): string {
  if (Array.from(word).length <= 4 || !word.endsWith("s")) return word;
  if (KEPT_ENDINGS.some((e) => word.endsWith(e))) return word;
  if (word.endsWith("ies")) return `${word.slice(0, -3)}y`;
  if (ES_ENDINGS.some((e) => word.endsWith(e))) return word.slice(0, -2);
  return word.slice(0, -1);
}

export function areaSlug(text: string, machineKey?: string | null): string {
  let words: string[] = text.toLowerCase().match(WORD_RUN) ?? [];
  if (machineKey) {
    const own = machineWords(machineKey);
    while (words.length > 1 && own.has(words[0]!)) words = words.slice(1);
  }
  const joined = words.join("-").slice(0, SLUG_MAX).replace(/-+$/, "");
  if (joined === "") return "area";
  const cut = joined.lastIndexOf("-");
  return joined.slice(0, cut + 1) + singularWord(joined.slice(cut + 1));
}
