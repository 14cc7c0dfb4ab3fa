// The checks of frame_design and frame_explain, in the order the model meets
// them, each refusal saying what to send instead. Texts have white space
// collapsed and are trimmed before they are cut.
import { collapse, cut, textOf } from "../../knowledge/text";
import { isBaselineOption } from "./baseline";
import { FRAME_DEPTHS, type FrameCriterion, type FrameDepth, type FrameOption } from "./frameTypes";

export const MAX_OPTIONS = 8;
export const MIN_OPTIONS = 3;
export const MAX_CONSTRAINTS = 10;
export const MAX_CRITERIA = 8;
export const MIN_CRITERIA = 2;
export const MAX_KNOWLEDGE_NEEDS = 8;

const LIMITS = { question: 300, name: 120, description: 300, item: 200, topic: 200, audience: 200, assumes: 300, decision: 300, depth: 20 };

const OPTIONS_SHAPE = 'a JSON array of objects with "name" and "description"';
const CRITERIA_SHAPE = 'a JSON array of objects with "name" and "weight"';
const TEXTS_SHAPE = "a JSON array of strings";

type Checked<T> = { ok: true; value: T } | { ok: false; message: string };
const refuse = (message: string): { ok: false; message: string } => ({ ok: false, message });

const clean = (value: unknown, max: number): string => cut(collapse(textOf(value)), max);

/** A list given as a list or as its JSON text. */
function listOf(value: unknown, name: string, shape: string): Checked<unknown[]> {
  let list = value;
  if (typeof value === "string") {
    try {
      list = JSON.parse(value);
    } catch {
      return refuse(`${name} is not valid JSON; send ${shape}.`);
    }
  }
  return Array.isArray(list) ? { ok: true, value: list } : refuse(`${name} must be ${shape}.`);
}

const isRecord = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === "object" && !Array.isArray(v);

function optionsOf(value: unknown): Checked<FrameOption[]> {
  const list = listOf(value, "options_json", OPTIONS_SHAPE);
  if (!list.ok) return list;
  const given = list.value;
  if (given.length > MAX_OPTIONS) return refuse(`Give at most ${MAX_OPTIONS} options (${given.length} given); keep the ones that differ in kind.`);
  const options: FrameOption[] = [];
  const seen = new Set<string>();
  for (const item of given) {
    const o = isRecord(item) ? item : {};
    const name = clean(o.name, LIMITS.name);
    if (!name) return refuse("Every option needs a name.");
    const key = name.toLowerCase();
    if (seen.has(key)) return refuse(`Two options are named "${name}"; options must differ.`);
    seen.add(key);
    const option: FrameOption = { name, description: clean(o.description, LIMITS.description) };
    if (isBaselineOption(name, o.do_nothing)) option.do_nothing = true;
    options.push(option);
  }
  if (options.length < MIN_OPTIONS) {
    return refuse(
      `Give at least three options (${options.length} given), one of them doing nothing. Two options are usually the two the documents mention; the third is where the thinking starts.`,
    );
  }
  if (!options.some((o) => o.do_nothing)) {
    return refuse('One option must be doing nothing (keeping things as they are), marked "do_nothing": true: it is the baseline the others have to beat.');
  }
  return { ok: true, value: options };
}

function textsOf(value: unknown, name: string, max: number, none: string): Checked<string[]> {
  const list = listOf(value, name, TEXTS_SHAPE);
  if (!list.ok) return list;
  if (!list.value.every((item) => typeof item === "string")) return refuse(`${name} must be a JSON array of strings, one short sentence each.`);
  if (list.value.length > max) return refuse(`${name} holds at most ${max} items (${list.value.length} given); keep the ones that decide.`);
  const texts = list.value.map((t) => clean(t, LIMITS.item)).filter((t) => t !== "");
  return texts.length > 0 ? { ok: true, value: texts } : refuse(none);
}

/** A number, or a text that is one. */
function weightOf(value: unknown): number | null {
  const n = typeof value === "number" ? value : typeof value === "string" && value.trim() !== "" ? Number(value) : NaN;
  return Number.isFinite(n) ? n : null;
}

function criteriaOf(value: unknown): Checked<FrameCriterion[]> {
  const list = listOf(value, "criteria_json", CRITERIA_SHAPE);
  if (!list.ok) return list;
  if (list.value.length > MAX_CRITERIA) return refuse(`Give at most ${MAX_CRITERIA} criteria (${list.value.length} given).`);
  const criteria: FrameCriterion[] = [];
  for (const item of list.value) {
    const c = isRecord(item) ? item : {};
    const name = clean(c.name, LIMITS.name);
    if (!name) return refuse("Every criterion needs a name.");
    const weight = weightOf(c.weight);
    if (weight === null || weight <= 0) return refuse(`The criterion "${name}" needs a weight above 0.`);
    criteria.push({ name, weight });
  }
  if (criteria.length < MIN_CRITERIA) return refuse("Give at least two criteria, each with a weight: the weights say which one wins when they disagree.");
  return { ok: true, value: criteria };
}

export interface DesignFrameParts {
  question: string;
  options: FrameOption[];
  constraints: string[];
  criteria: FrameCriterion[];
  knowledge_needs: string[];
}

export function checkDesignFrame(args: Record<string, unknown>): Checked<DesignFrameParts> {
  const question = clean(args.question, LIMITS.question);
  if (!question) return refuse("question is required: the decision to make, in one sentence");
  const options = optionsOf(args.options_json);
  if (!options.ok) return options;
  const constraints = textsOf(
    args.constraints_json,
    "constraints_json",
    MAX_CONSTRAINTS,
    "Name at least one constraint: physics, the machine, the schedule, the customer, the budget.",
  );
  if (!constraints.ok) return constraints;
  const criteria = criteriaOf(args.criteria_json);
  if (!criteria.ok) return criteria;
  const needs = textsOf(
    args.knowledge_needs_json,
    "knowledge_needs_json",
    MAX_KNOWLEDGE_NEEDS,
    "Name at least one thing that must be known to decide: a value, a limit, or a behaviour the documents or a test must answer.",
  );
  if (!needs.ok) return needs;
  return {
    ok: true,
    value: { question, options: options.value, constraints: constraints.value, criteria: criteria.value, knowledge_needs: needs.value },
  };
}

export interface ExplainFrameParts {
  topic: string;
  audience: string;
  depth: FrameDepth;
  assumes: string;
  decision: string;
}

export function checkExplainFrame(args: Record<string, unknown>): Checked<ExplainFrameParts> {
  const topic = clean(args.topic, LIMITS.topic);
  if (!topic) return refuse("topic is required: what is being explained");
  const audience = clean(args.audience, LIMITS.audience);
  if (!audience) return refuse('audience is required: who reads it (their role, not "the user")');
  const depth = cut(textOf(args.depth).trim().toLowerCase(), LIMITS.depth);
  if (!(FRAME_DEPTHS as readonly string[]).includes(depth)) return refuse(`depth must be one of: ${FRAME_DEPTHS.join(", ")}`);
  const decision = clean(args.decision, LIMITS.decision);
  if (!decision) return refuse("decision is required: what the reader must be able to decide or do after reading. It decides what goes in.");
  return { ok: true, value: { topic, audience, depth: depth as FrameDepth, assumes: clean(args.assumes, LIMITS.assumes), decision } };
}
