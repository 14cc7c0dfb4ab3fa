// search_investigations: the space's cases by their words and their header,
// open or resolved, each with its status, outcome and header in words. Never
// gated: a case is looked up before one is opened.
import { ftsSearch, ftsTerms, rawQuery, spaceSql, type RawRow } from "../../../foundation/data";
import { cut } from "../../../knowledge/text";
import { describeHeader, readHeader, resolveMachineKey } from "../../cases";
import { toolSuccess } from "../../tools/results";
import type { ToolArguments, ToolContext, ToolResult } from "../../tools/types";
import { countArg, textArg } from "../tools/arguments";
import { containsPattern } from "../likePattern";

const NAME = "search_investigations";
export const CASES_LIMIT = { default: 10, min: 1, max: 25 };
export const CONCLUSION_CHARS = 300;

export const RESOLVED_NOTE = "To continue a RESOLVED case, call open_investigation with its exact title — it is reopened and its conclusion kept as history.";
const NONE_NOTE = "No cases matched.";
const HEADER_FILTER_NOTE = " Header filters match only cases whose header has that field; search by words to include the others.";

// A header member as text; a header that is not JSON has none. The member names are constants.
const member = (name: string) => `lower(trim(CASE WHEN json_valid(i.header) THEN json_extract(i.header, '$.${name}') END))`;
const CASE_COLUMNS = "i.id, i.title, i.status, i.outcome, i.outcome_notes, i.hypothesis, i.updated_at, i.header";

interface Condition {
  sql: string;
  params: unknown[];
}

async function headerConditions(args: ToolArguments, space: string): Promise<Condition[]> {
  const conditions: Condition[] = [];
  const machine = textArg(args.equipment_key);
  if (machine) conditions.push({ sql: `${member("equipment_key")} = lower(?)`, params: [(await resolveMachineKey(space, machine)).key] });
  for (const field of ["generation", "resolution_class"] as const) {
    const value = textArg(args[field]);
    if (value) conditions.push({ sql: `${member(field)} = ?`, params: [value.toLowerCase()] });
  }
  for (const field of ["subsystem", "customer"] as const) {
    const value = textArg(args[field]);
    if (value) conditions.push({ sql: `${member(field)} LIKE ? ESCAPE '\\'`, params: [containsPattern(value.toLowerCase())] });
  }
  return conditions;
}

function caseOf(r: RawRow): Record<string, unknown> {
  const status = String(r[2] ?? "active");
  const header = describeHeader(readHeader(r[7]));
  return {
    id: String(r[0]),
    title: String(r[1] ?? ""),
    status,
    resolved: status !== "active",
    outcome: r[3] ?? null,
    conclusion: cut(String(r[4] ?? ""), CONCLUSION_CHARS),
    hypothesis: r[5] ?? null,
    updated_at: r[6] ?? null,
    ...(header ? { header } : {}),
  };
}

export async function searchInvestigations(args: ToolArguments, ctx: ToolContext): Promise<ToolResult> {
  const query = textArg(args.query);
  const limit = countArg(args.limit, CASES_LIMIT);
  const headerFilters = await headerConditions(args, ctx.orgId);
  const status = textArg(args.status);
  const conditions = [spaceSql("i.org_id", ctx.orgId), ...headerFilters];
  if (status === "open") conditions.push({ sql: "i.status = 'active'", params: [] });
  if (status === "resolved") conditions.push({ sql: "i.status != 'active'", params: [] });
  const where = conditions.map((c) => c.sql).join(" AND ");
  const params = conditions.flatMap((c) => c.params);

  const rows = await (query
    ? ftsSearch(
        `SELECT ${CASE_COLUMNS} FROM case_fts JOIN investigations i ON i.rowid = case_fts.rowid WHERE case_fts MATCH ? AND ${where} ORDER BY case_fts.rank LIMIT ?`,
        ftsTerms(query),
        [...params, limit],
        { dropSmallWords: true },
      )
    : rawQuery(`SELECT ${CASE_COLUMNS} FROM investigations i WHERE ${where} ORDER BY i.updated_at DESC, i.id LIMIT ?`, [...params, limit])
  ).catch((e: unknown) => {
    console.warn("[cases] the case search failed", e);
    return [];
  });

  const cases = rows.map(caseOf);
  const note = cases.some((c) => c.resolved)
    ? RESOLVED_NOTE
    : cases.length === 0
      ? NONE_NOTE + (headerFilters.length > 0 ? HEADER_FILTER_NOTE : "")
      : undefined;
  return toolSuccess(NAME, { count: cases.length, cases, ...(note ? { note } : {}) });
}
