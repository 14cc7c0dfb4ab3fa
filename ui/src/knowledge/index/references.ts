// References from one index row to an area, "[[index:{slug}]]": the line that
// lists an area under "## Sub-indexes", and the repair of references the model
// wrote with a title, a plural, or to an area that is not there.
import { areaSlug } from "./areaSlug";
import { headingOf, isSubIndexHeading, joinMdSections, samePinnedHeading, splitMdSections } from "./sections";

const REFERENCE = /\[\[index:([^\]\n]*)\]\]/g;
const REFERENCE_LINE = /^(\s*[-*+]\s+)\[\[index:([^\]\n]*)\]\](.*)$/;
const SUB_INDEXES = "## Sub-indexes";
const TITLE_AS_SLUG_MAX = 48;

export const referencesIn = (text: string): string[] => [...text.matchAll(REFERENCE)].map((m) => m[1]);

/** The known area a written slug names: as written, then as a slug, then as a slug without the machine's words. */
export function nearestArea(written: string, known: ReadonlySet<string>, machineKey?: string | null): string | null {
  const tries = [written.trim(), areaSlug(written), areaSlug(written, machineKey)];
  return tries.find((s) => known.has(s)) ?? null;
}

/** Makes sure the text refers to the area, adding its line under "## Sub-indexes" when it does not. */
export function ensureReferenceLine(text: string, slug: string, title: string, machineKey?: string | null): string {
  const wanted = areaSlug(slug, machineKey);
  if (referencesIn(text).some((r) => areaSlug(r, machineKey) === wanted)) return text;
  const line = `- [[index:${slug}]] ${title}`.trimEnd();
  const sections = splitMdSections(text);
  const at = sections.findIndex((s) => isSubIndexHeading(s.heading));
  if (at < 0) return text.trim() === "" ? `${SUB_INDEXES}\n${line}` : `${text.trimEnd()}\n\n${SUB_INDEXES}\n${line}`;
  const body = sections[at].text.replace(/\s+$/, "");
  const trailing = sections[at].text.slice(body.length);
  sections[at] = { ...sections[at], text: `${body}\n${line}${trailing}` };
  return joinMdSections(sections);
}

export interface RepairOptions {
  pinned?: readonly string[];
  unlinkMissing?: boolean;
}

export interface RepairResult {
  text: string;
  /** References rewritten to the slug of the area they name. */
  repaired: number;
  /** Written slugs that name no area of the machine. */
  missing: string[];
}

const asWords = (slug: string): string => slug.replace(/[-_]+/g, " ").trim();

export function repairReferences(
  text: string,
  known: ReadonlySet<string>,
  machineKey?: string | null,
  options: RepairOptions = {},
): RepairResult {
  const pinned = options.pinned ?? [];
  let heading: string | null = null;
  let repaired = 0;
  const missing: string[] = [];
  // Per Sub-indexes section: the areas listed and the title of their first line.
  let listed = new Map<string, string>();
  const out: string[] = [];

  const resolve = (written: string): string | null => {
    const slug = nearestArea(written, known, machineKey);
    if (slug === null && !missing.includes(written)) missing.push(written);
    return slug;
  };
  const rewrite = (written: string, slug: string): string => {
    if (slug !== written) repaired++;
    return `[[index:${slug}]]`;
  };

  for (const line of text.split("\n")) {
    const h = headingOf(line);
    if (h !== null) {
      heading = h;
      listed = new Map();
      out.push(line);
      continue;
    }
    if (!line.includes("[[index:") || (heading !== null && samePinnedHeading(heading, pinned))) {
      out.push(line);
      continue;
    }
    const asLine = REFERENCE_LINE.exec(line);
    if (asLine && isSubIndexHeading(heading)) {
      const [, bullet, written, rest] = asLine;
      const title = rest.trim();
      const slug = resolve(written);
      if (slug === null) {
        out.push(options.unlinkMissing ? `${bullet}${title || asWords(written)}` : line);
        continue;
      }
      const first = listed.get(slug);
      if (first !== undefined) {
        const sameTitle = title === "" || areaSlug(title) === areaSlug(first) || (title.length <= TITLE_AS_SLUG_MAX && areaSlug(title, machineKey) === slug);
        if (sameTitle) continue;
      } else listed.set(slug, title);
      out.push(`${bullet}${rewrite(written, slug)}${rest}`);
      continue;
    }
    out.push(
      line.replace(REFERENCE, (whole, written: string) => {
        const slug = resolve(written);
        if (slug !== null) return rewrite(written, slug);
        return options.unlinkMissing ? asWords(written) : whole;
      }),
    );
  }
  return { text: out.join("\n"), repaired, missing };
}
