// The skim: the units cut into windows, each window read for its structure by
// the fast model (split when the model says it is too much), and the windows'
// answers merged into one skim that is kept as the document's skim cache.
import { nounFor } from "../../../foundation/data";
import { callSkimWindow, type ReadingImage, type ReadingUnit } from "../calls";
import { isTooLarge } from "./docKind";
import { renderImages } from "./pageImages";
import type { DocUnit, SkimSection } from "./types";

export const WINDOW_MAX_CHARS = 60000;
export const SKIM_IMAGE_WIDTH = 1200;
const MAX_SPLIT_DEPTH = 2;

export interface SkimStub {
  name: string;
  entity_type: string;
  description?: string;
}

export interface MergedSkim {
  identity_guesses: Record<string, unknown>[];
  sections: SkimSection[];
  notable: string[];
  question_candidates: { question: string; options?: string[]; about_page?: number }[];
  stubs: SkimStub[];
}

export interface WindowPlan {
  unitsPerWindow: number;
  imagesPerWindow: number;
  windows: DocUnit[][];
}

export function planSkimWindows(units: readonly DocUnit[]): WindowPlan {
  const lowText = units.filter((u) => u.low_text).length;
  const scanHeavy = units.length >= 5 && lowText >= 0.8 * units.length;
  const unitsPerWindow = scanHeavy ? 8 : 15;
  const imagesPerWindow = scanHeavy ? 8 : 3;
  const windows: DocUnit[][] = [];
  let current: DocUnit[] = [];
  let chars = 0;
  for (const unit of units) {
    if (current.length > 0 && (current.length >= unitsPerWindow || chars + unit.text.length > WINDOW_MAX_CHARS)) {
      windows.push(current);
      current = [];
      chars = 0;
    }
    current.push(unit);
    chars += unit.text.length;
  }
  if (current.length > 0) windows.push(current);
  return { unitsPerWindow, imagesPerWindow, windows };
}

export const emptySkim = (): MergedSkim => ({ identity_guesses: [], sections: [], notable: [], question_candidates: [], stubs: [] });

const hasValue = (v: unknown) => typeof v === "string" ? v.trim() !== "" : v !== null && v !== undefined;
const textList = (v: unknown): string[] => (Array.isArray(v) ? v.filter((x): x is string => typeof x === "string") : []);
const objects = (v: unknown): Record<string, unknown>[] =>
  Array.isArray(v) ? v.filter((x): x is Record<string, unknown> => x !== null && typeof x === "object" && !Array.isArray(x)) : [];
const pageOf = (v: unknown, fallback: number) => (typeof v === "number" && Number.isFinite(v) ? Math.trunc(v) : fallback);

/** Folds one window's answer into the skim. */
export function mergeWindow(into: MergedSkim, answer: Record<string, unknown>): void {
  const identity = answer.identity_guess;
  if (identity && typeof identity === "object" && Object.values(identity).some(hasValue)) into.identity_guesses.push(identity as Record<string, unknown>);
  for (const s of objects(answer.sections)) {
    const title = typeof s.title === "string" ? s.title : "";
    if (title === "") continue;
    const start = pageOf(s.page_start, 1);
    const end = pageOf(s.page_end, start);
    const same = into.sections.find((o) => o.title.toLowerCase() === title.toLowerCase());
    if (same) {
      same.page_start = Math.min(same.page_start, start);
      same.page_end = Math.max(same.page_end, end);
    } else into.sections.push({ title, page_start: start, page_end: end, kind: typeof s.kind === "string" ? s.kind : "other" });
  }
  into.notable.push(...textList(answer.notable));
  for (const q of objects(answer.question_candidates))
    if (typeof q.question === "string") into.question_candidates.push({ question: q.question, options: textList(q.options), ...(typeof q.about_page === "number" ? { about_page: q.about_page } : {}) });
  for (const s of objects(answer.stubs)) {
    const name = typeof s.name === "string" ? s.name : "";
    if (name === "" || into.stubs.some((o) => o.name.toLowerCase() === name.toLowerCase())) continue;
    into.stubs.push({ name, entity_type: typeof s.entity_type === "string" ? s.entity_type : "component" });
  }
}

/** A stored skim cache, when it is one. */
export function parseSkimCache(value: unknown): MergedSkim | null {
  let v = value;
  if (typeof v === "string") {
    try {
      v = JSON.parse(v);
    } catch {
      return null;
    }
  }
  if (!v || typeof v !== "object" || !Array.isArray((v as MergedSkim).sections)) return null;
  const c = v as Partial<MergedSkim>;
  return {
    identity_guesses: objects(c.identity_guesses),
    sections: (c.sections ?? []) as SkimSection[],
    notable: textList(c.notable),
    question_candidates: objects(c.question_candidates) as MergedSkim["question_candidates"],
    stubs: objects(c.stubs) as unknown as SkimStub[],
  };
}

export interface SkimRun {
  documentId: string;
  filePath: string;
  isPdf: boolean;
  docKind: string;
  pageCount: number;
  unitKind: string;
  units: readonly DocUnit[];
  onStep: (text: string, percent: number) => Promise<void>;
  onCost: (usd: number) => void;
  onModel: (model: string) => void;
}

const asReadingUnit = (u: DocUnit): ReadingUnit => ({ n: u.n, label: u.label, text: u.text });

async function windowImages(run: SkimRun, units: readonly DocUnit[], max: number): Promise<ReadingImage[]> {
  if (!run.isPdf) return [];
  const pages = units.filter((u) => u.low_text).slice(0, max);
  return renderImages(run.filePath, pages.map((u) => ({ ref: `page:${u.n}`, page: u.n })), SKIM_IMAGE_WIDTH);
}

async function readWindow(run: SkimRun, units: DocUnit[], maxImages: number, depth: number, into: MergedSkim): Promise<void> {
  try {
    const answer = await callSkimWindow({
      document_id: run.documentId,
      doc_kind: run.docKind,
      page_count: run.pageCount,
      units: units.map(asReadingUnit),
      images: await windowImages(run, units, maxImages),
    });
    run.onCost(answer.usage.cost_usd);
    run.onModel(answer.usage.model);
    mergeWindow(into, answer.result);
  } catch (failure) {
    if (!isTooLarge(failure) || units.length <= 1 || depth >= MAX_SPLIT_DEPTH) throw failure;
    const half = Math.ceil(units.length / 2);
    await readWindow(run, units.slice(0, half), maxImages, depth + 1, into);
    await readWindow(run, units.slice(half), maxImages, depth + 1, into);
  }
}

export async function skimDocument(run: SkimRun): Promise<MergedSkim> {
  const plan = planSkimWindows(run.units);
  const total = run.units.length;
  const skim = emptySkim();
  for (let i = 0; i < plan.windows.length; i++) {
    const read = Math.min((i + 1) * plan.unitsPerWindow, total);
    await run.onStep(`Reading structure (${read}/${total} ${nounFor(total, run.unitKind)})`, 5 + Math.round((i / plan.windows.length) * 45));
    await readWindow(run, plan.windows[i], plan.imagesPerWindow, 0, skim);
  }
  return skim;
}
