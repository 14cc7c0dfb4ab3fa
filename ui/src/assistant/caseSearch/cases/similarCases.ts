// similar_cases: the cases most like this one by three signals: the case
// header (same machine, subsystem, generation), the words of the symptom
// signature, and its meaning by the local embedding model. Without the model
// it still ranks by words and header, and says so.
import { bridgeDb, ftsSearch, ftsTerms, rawQuery, spaceSql } from "../../../foundation/data";
import { cut } from "../../../knowledge/text";
import { describeHeader, getInvestigation, resolveGateCase, resolveMachineKey, type Investigation } from "../../cases";
import { readCase, type StoredCase } from "../../cases/records/readCase";
import { toolFailure, toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { countArg, plural, textArg } from "../tools/arguments";
import { meaningScores } from "./caseVectors";
import { sharedWords, signatureWords } from "./signatureWords";

const NAME = "similar_cases";
export const SIMILAR_LIMIT = { default: 5, min: 1, max: 10 };
export const CANDIDATES_PER_SOURCE = 30;
export const MAX_CANDIDATES = 60;
const MEANING_CHARS = 600;
const CONCLUSION_CHARS = 300;
const MEANING_MATCH = 0.5;

export const SIGNATURE_REQUIRED = 'signature is required: the symptom in one line, e.g. "stage drifts 4 nm per hour at night"';
const NO_OTHER_CASES = { count: 0, cases: [], note: "There are no other cases yet.", status_line: "No other cases yet" };
const NONE_QUALIFIED = "No case shares the signature's words or meaning, or this machine and subsystem.";
const WITHOUT_MEANING = "Ranked without the meaning signal (the local embedding model did not answer).";

interface Target {
  machine: string;
  subsystem: string;
  generation: string;
}

const same = (a: string | undefined, b: string): boolean => !!a && b !== "" && a.trim().toLowerCase() === b.trim().toLowerCase();

async function targetOf(args: ToolArguments, ctx: ToolContext, bound: Investigation | null): Promise<Target> {
  const given = textArg(args.equipment_key);
  const machine = given ? (await resolveMachineKey(ctx.orgId, given)).key : (bound?.header.equipment_key ?? ctx.equipmentKey ?? "");
  return {
    machine,
    subsystem: textArg(args.subsystem) || (bound?.header.subsystem ?? ""),
    generation: textArg(args.generation) || (bound?.header.generation ?? ""),
  };
}

const idsOf = (rows: unknown[][]): string[] => rows.map((r) => String(r[0]));
const noRows = (e: unknown): unknown[][] => {
  console.warn("[cases] a candidate search failed", e);
  return [];
};

/** The candidates' ids: full-text matches (in rank order), the same machine's cases, the newest; the bound case left out. */
async function candidateIds(space: string, signature: string, machine: string, exclude: string | null) {
  const inSpace = spaceSql("i.org_id", space);
  const others = exclude ? " AND i.id != ?" : "";
  const params = [...inSpace.params, ...(exclude ? [exclude] : [])];
  const [matched, sameMachine, newest] = await Promise.all([
    ftsSearch(
      `SELECT i.id FROM case_fts JOIN investigations i ON i.rowid = case_fts.rowid WHERE case_fts MATCH ? AND ${inSpace.sql}${others} ORDER BY case_fts.rank LIMIT ?`,
      ftsTerms(signature),
      [...params, CANDIDATES_PER_SOURCE],
      { dropSmallWords: true },
    ).catch(noRows),
    machine
      ? rawQuery(
          `SELECT i.id FROM investigations i WHERE ${inSpace.sql}${others} AND lower(trim(CASE WHEN json_valid(i.header) THEN json_extract(i.header, '$.equipment_key') END)) = lower(trim(?)) ORDER BY i.updated_at DESC, i.id LIMIT ?`,
          [...params, machine, CANDIDATES_PER_SOURCE],
        ).catch(noRows)
      : [],
    rawQuery(`SELECT i.id FROM investigations i WHERE ${inSpace.sql}${others} ORDER BY i.updated_at DESC, i.id LIMIT ?`, [...params, CANDIDATES_PER_SOURCE]).catch(noRows),
  ]);
  const fullText = idsOf(matched);
  const all = [...new Set([...fullText, ...idsOf(sameMachine), ...idsOf(newest)])].slice(0, MAX_CANDIDATES);
  return { all, fullText };
}

async function casesByIds(ids: readonly string[]): Promise<Investigation[]> {
  if (ids.length === 0) return [];
  const rows = await bridgeDb
    .selectFrom("investigations")
    .selectAll()
    .where("id", "in", [...ids])
    .execute()
    .catch((e: unknown) => {
      console.warn("[cases] the candidates could not be read", e);
      return [];
    });
  const byId = new Map(rows.map((r) => [r.id, readCase(r as StoredCase)]));
  return ids.flatMap((id) => (byId.has(id) ? [byId.get(id)!] : []));
}

/** Everything a case says, for the shared words. */
function caseText(c: Investigation): string {
  const header = Object.entries(c.header)
    .filter(([k]) => k !== "fix_checked_at")
    .map(([, v]) => v);
  const findings = c.findings.flatMap((f) => [f.text, f.citation]);
  return [c.title, c.header.symptom_signature ?? "", c.hypotheses[0]?.claim ?? "", c.conclusion, ...header, ...findings].join(" \n ");
}

function meaningText(c: Investigation): string {
  const leading = c.hypotheses[0]?.claim ?? "";
  return cut([c.title, c.header.symptom_signature ?? "", leading, c.conclusion].filter((t) => t.trim() !== "").join(". "), MEANING_CHARS);
}

interface Scored {
  c: Investigation;
  score: number;
  why: string[];
}

export async function similarCases(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const signature = textArg(args.signature);
  if (!signature) return toolFailure(NAME, SIGNATURE_REQUIRED);
  const limit = countArg(args.limit, SIMILAR_LIMIT);
  const boundId = resolveGateCase(ctx);
  const bound = boundId ? await getInvestigation(boundId) : null;
  const target = await targetOf(args, ctx, bound);

  const { all, fullText } = await candidateIds(ctx.orgId, signature, target.machine, boundId);
  const candidates = await casesByIds(all);
  if (candidates.length === 0) return toolSuccess(NAME, NO_OTHER_CASES);

  const words = signatureWords(signature);
  const meaning = await meaningScores(
    signature,
    candidates.map((c) => ({ id: c.id, updatedAt: c.updatedAt ?? "", text: meaningText(c) })),
  );

  const scored: Scored[] = [];
  for (const c of candidates) {
    const position = fullText.indexOf(c.id);
    const shared = sharedWords(words, caseText(c));
    const sameMachine = same(c.header.equipment_key, target.machine);
    const sameSubsystem = same(c.header.subsystem, target.subsystem);
    const sameGeneration = same(c.header.generation, target.generation);
    const header = (sameMachine ? 0.5 : 0) + (sameSubsystem ? 0.3 : 0) + (sameGeneration ? 0.2 : 0);
    const wordMatch = (position >= 0 && shared.length > 0) || shared.length >= 3;
    const wordScore = wordMatch ? (position >= 0 ? 1 / (1 + position) : 0.2) : 0;
    const similarity = meaning?.get(c.id) ?? null;
    const meaningMatch = similarity !== null && similarity >= MEANING_MATCH;
    if (!wordMatch && !meaningMatch && !(sameMachine && sameSubsystem)) continue;

    const score = meaning ? 0.5 * Math.max(0, similarity ?? 0) + 0.3 * wordScore + 0.2 * header : 0.6 * wordScore + 0.4 * header;
    const why = [
      ...(sameMachine ? ["same machine"] : []),
      ...(sameSubsystem ? ["same subsystem"] : []),
      ...(sameGeneration ? ["same generation"] : []),
      ...(wordMatch ? [shared.length > 0 ? `shares the words ${shared.join(", ")}` : "shares words with the signature"] : []),
      ...(meaningMatch ? [`similar in meaning (${similarity!.toFixed(2)})`] : []),
    ];
    scored.push({ c, score, why });
  }
  // Sorting is stable: equal scores keep the candidates' order.
  const best = scored.sort((a, b) => b.score - a.score).slice(0, limit);

  const cases = best.map(({ c, why }) => ({
    title: c.title,
    status: c.status,
    outcome: c.outcome,
    conclusion: cut(c.conclusion, CONCLUSION_CHARS),
    header: describeHeader(c.header),
    fix_held: c.header.fix_held ?? null,
    why: why.join(", "),
  }));
  const note = cases.length === 0 ? NONE_QUALIFIED : meaning ? undefined : WITHOUT_MEANING;
  return toolSuccess(NAME, {
    count: cases.length,
    cases,
    ...(note ? { note } : {}),
    status_line: plural(cases.length, "similar case", "similar cases"),
  });
}
