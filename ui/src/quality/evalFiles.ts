// The retrieval check's two files in the space's workspace: the test
// questions and the history of runs. The user and teammates edit them by
// hand, so they are read defensively: a missing or unreadable file counts as
// none, and an entry of the wrong shape is skipped. Both are written as
// indented JSON with a final line break.
import { wsMkdir, wsRead, wsWrite } from "../foundation/workspace";

export const EVAL_FOLDER = ".zelt/eval";
export const QUESTIONS_PATH = `${EVAL_FOLDER}/questions.json`;
export const HISTORY_PATH = `${EVAL_FOLDER}/history.json`;
export const HISTORY_KEPT = 50;

export interface TestQuestion {
  id: string;
  /** The machine's key, or null. */
  machine: string | null;
  question: string;
  expect_nodes: string[];
  expect_path?: string;
  expect_text?: string;
  source: "generated" | "user";
}

export interface CheckResult {
  id: string;
  /** 1-based; null when not in the results. */
  rank: number | null;
}

export interface CheckRun {
  at: string;
  total: number;
  top5: number;
  top10: number;
  results: CheckResult[];
}

type Json = Record<string, unknown>;
const isObject = (v: unknown): v is Json => v !== null && typeof v === "object" && !Array.isArray(v);
const isCount = (v: unknown): v is number => typeof v === "number" && Number.isInteger(v) && v >= 0;

/** The file's JSON, or undefined when it is missing, unreadable or not JSON. */
async function readJson(path: string, space: string): Promise<unknown> {
  let text: string;
  try {
    text = (await wsRead(path, space)).content;
  } catch {
    return undefined;
  }
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

async function writeJson(path: string, value: unknown, space: string): Promise<void> {
  await wsMkdir(EVAL_FOLDER, space);
  await wsWrite(path, `${JSON.stringify(value, null, 2)}\n`, "agent", space);
}

export function questionOf(raw: unknown): TestQuestion | null {
  if (!isObject(raw) || typeof raw.id !== "string" || raw.id === "" || typeof raw.question !== "string" || raw.question.trim() === "") return null;
  if (raw.machine !== undefined && raw.machine !== null && typeof raw.machine !== "string") return null;
  if (raw.source !== undefined && raw.source !== "generated" && raw.source !== "user") return null;
  const question: TestQuestion = {
    id: raw.id,
    machine: typeof raw.machine === "string" && raw.machine !== "" ? raw.machine : null,
    question: raw.question,
    expect_nodes: Array.isArray(raw.expect_nodes) ? raw.expect_nodes.filter((n): n is string => typeof n === "string" && n !== "") : [],
    // A question written by hand without its source is the user's own.
    source: raw.source === "generated" ? "generated" : "user",
  };
  if (typeof raw.expect_path === "string" && raw.expect_path !== "") question.expect_path = raw.expect_path;
  if (typeof raw.expect_text === "string" && raw.expect_text !== "") question.expect_text = raw.expect_text;
  return question;
}

export async function readQuestions(space: string): Promise<TestQuestion[]> {
  const file = await readJson(QUESTIONS_PATH, space);
  if (!isObject(file) || !Array.isArray(file.questions)) return [];
  return file.questions.map(questionOf).filter((q): q is TestQuestion => q !== null);
}

export const writeQuestions = (space: string, questions: readonly TestQuestion[]) =>
  writeJson(QUESTIONS_PATH, { version: 1, questions }, space);

function runOf(raw: unknown): CheckRun | null {
  if (!isObject(raw) || typeof raw.at !== "string" || !isCount(raw.total) || !isCount(raw.top5) || !isCount(raw.top10)) return null;
  const results = (Array.isArray(raw.results) ? raw.results : []).flatMap((r): CheckResult[] =>
    isObject(r) && typeof r.id === "string" && (r.rank === null || (isCount(r.rank) && r.rank > 0)) ? [{ id: r.id, rank: r.rank as number | null }] : [],
  );
  return { at: raw.at, total: raw.total, top5: raw.top5, top10: raw.top10, results };
}

/** Newest first. */
export async function readHistory(space: string): Promise<CheckRun[]> {
  const file = await readJson(HISTORY_PATH, space);
  if (!Array.isArray(file)) return [];
  return file
    .map(runOf)
    .filter((r): r is CheckRun => r !== null)
    .slice(0, HISTORY_KEPT);
}

/** Puts the run first and keeps the newest 50. */
export async function addToHistory(space: string, run: CheckRun): Promise<CheckRun[]> {
  const history = [run, ...(await readHistory(space))].slice(0, HISTORY_KEPT);
  await writeJson(HISTORY_PATH, history, space);
  return history;
}
