// Reading a case's JSON members. Rows come from other computers and older
// versions, so every member is read with a fallback: text that is not JSON
// reads as empty, and entries that lack their essential part are skipped.
import { objectOf } from "../../../knowledge/text";
import {
  isMechanismClass,
  OUTCOMES,
  RELATIONS,
  STRENGTHS,
  type Calibration,
  type ClassHistoryEntry,
  type CustomSections,
  type FieldValues,
  type Finding,
  type FindingLink,
  type Mechanism,
  type MechanismMap,
  type Outcome,
  type RankedEntry,
  type ReadHypothesis,
  type SectionEntry,
  type Step,
} from "./caseTypes";

type Obj = Record<string, unknown>;
const isObject = (v: unknown): v is Obj => v !== null && typeof v === "object" && !Array.isArray(v);
const textOr = (v: unknown): string | undefined => (typeof v === "string" ? v : undefined);
const finite = (v: unknown): v is number => typeof v === "number" && Number.isFinite(v);

/** A JSON member as a value: text parsed (a failure reads as `fallback`), anything else as it is. */
function jsonValue(value: unknown): unknown {
  if (typeof value !== "string") return value ?? null;
  try {
    return JSON.parse(value);
  } catch {
    return null;
  }
}

const listOf = (value: unknown): unknown[] => {
  const v = jsonValue(value);
  return Array.isArray(v) ? v : [];
};

/** Field values: text and finite numbers only. */
export function readFieldValues(value: unknown): FieldValues | undefined {
  if (!isObject(value)) return undefined;
  const out: FieldValues = {};
  for (const [k, v] of Object.entries(value)) if (typeof v === "string" || finite(v)) out[k] = v;
  return Object.keys(out).length > 0 ? out : undefined;
}

const isOneOf = <T extends string>(values: readonly T[], v: unknown): v is T => (values as readonly unknown[]).includes(v);

function readLink(value: unknown): FindingLink | null {
  if (!isObject(value) || typeof value.hypothesis !== "string" || !isOneOf(RELATIONS, value.relation)) return null;
  const link: FindingLink = {
    hypothesis: value.hypothesis,
    relation: value.relation,
    strength: isOneOf(STRENGTHS, value.strength) ? value.strength : "moderate",
  };
  if (typeof value.hypothesis_uid === "string") link.hypothesis_uid = value.hypothesis_uid;
  return link;
}

/** Copies the optional text members that are texts. */
function copyTexts<T extends object>(into: T, from: Obj, keys: readonly string[]): T {
  for (const key of keys) {
    const v = textOr(from[key]);
    if (v !== undefined) (into as Obj)[key] = v;
  }
  return into;
}

export function readFindings(value: unknown): Finding[] {
  return listOf(value).flatMap((f): Finding[] => {
    if (!isObject(f) || typeof f.text !== "string") return [];
    const finding = copyTexts<Finding>({ text: f.text, citation: textOr(f.citation) ?? "" }, f, ["by", "uid", "at", "updated_at"]);
    const fields = readFieldValues(f.fields);
    if (fields) finding.fields = fields;
    if (Array.isArray(f.links)) {
      const links = f.links.flatMap((l) => readLink(l) ?? []);
      if (links.length > 0) finding.links = links;
    }
    return [finding];
  });
}

const HYPOTHESIS_ID = /^H(\d+)$/;

/** The number of an id such as "H12", or null. */
export function hypothesisNumber(id: string): number | null {
  const m = HYPOTHESIS_ID.exec(id.trim().toUpperCase());
  return m ? Number(m[1]) : null;
}

/** The hypothesis ids the findings' links name. */
export const linkedIds = (findings: readonly Finding[]): string[] =>
  findings.flatMap((f) => (f.links ?? []).map((l) => l.hypothesis.trim().toUpperCase()));

/**
 * The stored hypotheses, best first. Those stored without an id get "H1",
 * "H2", ... skipping ids in use or named by the findings' links.
 */
export function readHypotheses(value: unknown, findings: readonly Finding[]): { hypotheses: ReadHypothesis[]; idsAssigned: boolean } {
  const hypotheses = listOf(value).flatMap((h): ReadHypothesis[] => {
    if (!isObject(h) || typeof h.claim !== "string" || h.claim.trim() === "") return [];
    const read = copyTexts<ReadHypothesis>(
      { id: typeof h.id === "string" ? h.id.trim().toUpperCase() : "", claim: h.claim, confidence: 0 },
      h,
      ["causal_chain", "test", "uid", "by", "at", "updated_at"],
    );
    if (finite(h.confidence)) read.confidence = Math.min(1, Math.max(0, h.confidence));
    else read.confidenceUnknown = true;
    if (isMechanismClass(h.mechanism_class)) read.mechanism_class = h.mechanism_class;
    if (Array.isArray(h.assumptions)) read.assumptions = h.assumptions.filter((a): a is string => typeof a === "string");
    return [read];
  });
  const used = new Set<string>([...hypotheses.map((h) => h.id).filter((id) => id !== ""), ...linkedIds(findings)]);
  let idsAssigned = false;
  let next = 1;
  for (const h of hypotheses) {
    if (h.id !== "") continue;
    while (used.has(`H${next}`)) next++;
    h.id = `H${next}`;
    used.add(h.id);
    idsAssigned = true;
  }
  return { hypotheses, idsAssigned };
}

export function readSteps(value: unknown): Step[] {
  return listOf(value).flatMap((s): Step[] => {
    if (!isObject(s) || typeof s.step !== "string") return [];
    const step = copyTexts<Step>({ step: s.step }, s, ["checks_hypothesis", "effort", "checks_hypothesis_uid"]);
    const fields = readFieldValues(s.fields);
    if (fields) step.fields = fields;
    if (s.done === true || s.done === 1) step.done = true;
    return [step];
  });
}

export function readMechanismMap(value: unknown): MechanismMap | null {
  const v = jsonValue(value);
  if (!isObject(v)) return null;
  const mechanisms = (Array.isArray(v.mechanisms) ? v.mechanisms : []).flatMap((m): Mechanism[] => {
    if (!isObject(m) || !isMechanismClass(m.mechanism_class) || typeof m.description !== "string") return [];
    const needs = Array.isArray(m.knowledge_needs) ? m.knowledge_needs.filter((n): n is string => typeof n === "string") : [];
    return [{ mechanism_class: m.mechanism_class, description: m.description, knowledge_needs: needs }];
  });
  return copyTexts<MechanismMap>({ mechanisms }, v, ["mapped_at", "stale_reason"]);
}

/** A case counts as mapped when its map has mechanisms and no stale reason. */
export const isMapped = (map: MechanismMap | null): boolean => !!map && map.mechanisms.length > 0 && !map.stale_reason;

function readRanked(value: unknown): RankedEntry[] {
  return (Array.isArray(value) ? value : []).flatMap((r): RankedEntry[] => {
    if (!isObject(r) || typeof r.id !== "string") return [];
    const entry: RankedEntry = { id: r.id.trim().toUpperCase(), confidence: finite(r.confidence) ? r.confidence : NaN, claim: textOr(r.claim) ?? "" };
    if (typeof r.uid === "string") entry.uid = r.uid;
    return [entry];
  });
}

export function readClassHistory(value: unknown): ClassHistoryEntry[] {
  return listOf(value).flatMap((e): ClassHistoryEntry[] => {
    if (!isObject(e)) return [];
    const entry: ClassHistoryEntry = {
      at: textOr(e.at) ?? "",
      classes: Array.isArray(e.classes) ? e.classes.filter((c): c is string => typeof c === "string") : [],
      ranking: readRanked(e.ranking),
    };
    if (typeof e.justification === "string") entry.justification = e.justification;
    return [entry];
  });
}

export function readCalibration(value: unknown): Calibration | null {
  const v = jsonValue(value);
  if (!isObject(v) || !isOneOf<Outcome>(OUTCOMES, v.outcome)) return null;
  const calibration: Calibration = {
    at: textOr(v.at) ?? "",
    outcome: v.outcome,
    confirmed: typeof v.confirmed === "string" ? v.confirmed : null,
    hypotheses: (Array.isArray(v.hypotheses) ? v.hypotheses : []).flatMap((h, i) =>
      isObject(h) && typeof h.id === "string"
        ? [{ id: h.id, claim: textOr(h.claim) ?? "", confidence: finite(h.confidence) ? h.confidence : null, rank: finite(h.rank) ? h.rank : i + 1 }]
        : [],
    ),
    rankings: (Array.isArray(v.rankings) ? v.rankings : []).flatMap((r) =>
      isObject(r)
        ? [
            {
              at: textOr(r.at) ?? "",
              hypotheses: (Array.isArray(r.hypotheses) ? r.hypotheses : []).flatMap((h) =>
                isObject(h) && typeof h.id === "string" ? [{ id: h.id, confidence: finite(h.confidence) ? h.confidence : NaN }] : [],
              ),
            },
          ]
        : [],
    ),
  };
  if (v.confirmed_by === "agent" || v.confirmed_by === "user") calibration.confirmed_by = v.confirmed_by;
  return calibration;
}

/** The custom sections: section key to its entries; entries without text are skipped. */
export function parseCustomSections(value: unknown): CustomSections {
  const sections: CustomSections = {};
  for (const [key, entries] of Object.entries(objectOf(value))) {
    if (!Array.isArray(entries)) continue;
    sections[key] = entries.flatMap((e): SectionEntry[] => {
      if (!isObject(e) || typeof e.text !== "string") return [];
      const entry: SectionEntry = { text: e.text };
      const fields = readFieldValues(e.fields);
      if (fields) entry.fields = fields;
      if (typeof e.at === "string") entry.at = e.at;
      return [entry];
    });
  }
  return sections;
}
