// Whether a node applies to the case at hand, given the case's generation and
// software version: "applies", "does_not_apply", or "unknown" with the reason.
import { sameGeneration } from "./sameGeneration";
import { validForLine, validForOf, type ValidFor } from "./validFor";

export interface CaseScope {
  generation: string | null;
  software: string | null;
}

export type Verdict = "applies" | "does_not_apply" | "unknown";

export interface Applicability {
  verdict: Verdict;
  why: string;
}

/** The first run of dot-separated digit groups, as numbers; null when the text has none. */
export function parseVersion(text: string | null | undefined): number[] | null {
  const run = /\d+(?:\.\d+)*/.exec(text ?? "");
  return run ? run[0].split(".").map(Number) : null;
}

/** The case's version against a bound, over the bound's parts; a missing part of the case's counts as 0. */
function compareToBound(version: readonly number[], bound: readonly number[]): number {
  for (let i = 0; i < bound.length; i++) {
    const part = version[i] ?? 0;
    if (part !== bound[i]) return part < bound[i] ? -1 : 1;
  }
  return 0;
}

const blankToNull = (text: string | null | undefined) => (text && text.trim() !== "" ? text.trim() : null);

export function appliesTo(vf: ValidFor | null, scope: CaseScope): Applicability {
  if (!vf) return { verdict: "applies", why: "" };
  const against: string[] = [];
  const unknown: string[] = [];
  const generation = blankToNull(scope.generation);
  const software = blankToNull(scope.software);

  if (vf.generations.length > 0) {
    if (!generation) unknown.push("this case's generation is not set");
    else {
      const answers = vf.generations.map((g) => sameGeneration(g, generation));
      if (answers.every((a) => a === false)) against.push(`this case is generation ${generation}`);
      else if (!answers.includes(true)) unknown.push(`it cannot be told whether generation ${generation} is one of them`);
    }
  }

  if (vf.software_from || vf.software_to) {
    if (!software) unknown.push("this case's software version is not set");
    else {
      const version = parseVersion(software);
      const from = vf.software_from ? parseVersion(vf.software_from) : undefined;
      const to = vf.software_to ? parseVersion(vf.software_to) : undefined;
      if (!version || from === null || to === null) unknown.push(`software ${software} cannot be compared`);
      else if ((from && compareToBound(version, from) < 0) || (to && compareToBound(version, to) > 0))
        against.push(`this case runs software ${software}`);
    }
  }

  if (vf.options.length > 0) unknown.push("the case does not record options");

  if (against.length > 0) return { verdict: "does_not_apply", why: against.join("; ") };
  if (unknown.length > 0) return { verdict: "unknown", why: unknown.join("; ") };
  return { verdict: "applies", why: "" };
}

export interface ValidForNote {
  note: string;
  verdict: Verdict;
}

/** The line the assistant shows beside a restricted node; null when the node states no restriction. */
export function validForNote(metadata: unknown, scope: CaseScope): ValidForNote | null {
  const vf = validForOf(metadata);
  if (!vf) return null;
  const line = `only for ${validForLine(vf)}`;
  if (!blankToNull(scope.generation) && !blankToNull(scope.software)) return { note: line, verdict: "unknown" };
  const { verdict, why } = appliesTo(vf, scope);
  switch (verdict) {
    case "does_not_apply":
      return { note: `DOES NOT APPLY to this case: ${line}, and ${why}`, verdict };
    case "unknown":
      return { note: `${line}; whether it applies here is unknown: ${why}`, verdict };
    default:
      return { note: `${line}; applies to this case`, verdict };
  }
}

/** Items that may apply keep their order ahead of those that do not. */
export function applicableFirst<T>(items: readonly T[], verdictOf: (item: T) => Verdict): T[] {
  const kept = items.filter((i) => verdictOf(i) !== "does_not_apply");
  const dropped = items.filter((i) => verdictOf(i) === "does_not_apply");
  return [...kept, ...dropped];
}
