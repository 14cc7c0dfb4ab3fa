// The retrieval check: each test question goes through the assistant's own
// material search (ten results), and is scored by where the first right
// result ranks. The run goes first into the history.
import { searchMaterials, type MaterialResult } from "../assistant/caseSearch";
import { nowIso } from "../foundation/data";
import { addToHistory, readQuestions, type CheckRun, type TestQuestion } from "./evalFiles";

export const CHECK_LIMIT = 10;

export type Progress = (text: string) => void;

/** Whether the result is what the question expects: its node (or what it corrects), its file, or its words. */
export function answers(question: TestQuestion, result: MaterialResult): boolean {
  const nodes = new Set(question.expect_nodes);
  if (result.id !== undefined && nodes.has(result.id)) return true;
  if (result.correction_of !== undefined && nodes.has(result.correction_of)) return true;
  if (question.expect_path && result.path === question.expect_path) return true;
  if (question.expect_text) {
    const wanted = question.expect_text.toLowerCase();
    return `${result.title} ${result.excerpt}`.toLowerCase().includes(wanted);
  }
  return false;
}

/** The 1-based rank of the first right result, or null. */
export function rankOf(question: TestQuestion, results: readonly MaterialResult[]): number | null {
  const at = results.findIndex((r) => answers(question, r));
  return at < 0 ? null : at + 1;
}

export async function runRetrievalCheck(space: string, progress: Progress = () => {}): Promise<{ run: CheckRun; history: CheckRun[]; questions: TestQuestion[] }> {
  const questions = await readQuestions(space);
  const results: CheckRun["results"] = [];
  for (const [i, question] of questions.entries()) {
    progress(`Checking ${i + 1} of ${questions.length}`);
    let found: MaterialResult[] = [];
    try {
      found = (await searchMaterials(space, question.question, { limit: CHECK_LIMIT })).results;
    } catch (e) {
      console.warn("[quality] a test question's search failed; it counts as not found", e);
    }
    results.push({ id: question.id, rank: rankOf(question, found) });
  }
  const within = (n: number) => results.filter((r) => r.rank !== null && r.rank <= n).length;
  const run: CheckRun = { at: nowIso(), total: questions.length, top5: within(5), top10: within(10), results };
  return { run, history: await addToHistory(space, run), questions };
}
