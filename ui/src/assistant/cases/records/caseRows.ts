// Cases as rows: made, read, listed, retitled, deleted with their sub-cases,
// and bound to a conversation. Every write stamps who changed it and when.
import { sql } from "kysely";

import { authorStamp, bridgeDb, changeStamp, inSpace, isPersonalSpace, newId, nowIso } from "../../../foundation/data";
import { cut } from "../../../knowledge/text";
import type { CaseSummary, Investigation } from "../model/caseTypes";
import { readHeader } from "../model/header";
import { listIn, returningRows } from "./memberSql";
import { readCase, type StoredCase } from "./readCase";

export const TITLE_LIMIT = 200;
export const CASE_GONE = "That case no longer exists.";
export const notFound = (id: string) => `Investigation not found: ${id}`;

/** Inserts an active case and answers its id. */
export async function createInvestigation(space: string, user: string, title: string, parent: string | null = null): Promise<string> {
  const id = newId();
  const now = nowIso();
  await bridgeDb
    .insertInto("investigations")
    .values({
      id,
      org_id: space,
      title: cut(title.trim(), TITLE_LIMIT),
      status: "active",
      triggered_by: "user",
      parent_id: parent,
      created_by: user,
      ...authorStamp(user),
      created_at: now,
      updated_at: now,
    })
    .execute();
  return id;
}

export async function getInvestigation(id: string): Promise<Investigation | null> {
  const row = await bridgeDb.selectFrom("investigations").selectAll().where("id", "=", id).executeTakeFirst();
  return row ? readCase(row as StoredCase) : null;
}

/** The case, or the refusal text of a case that is gone. */
export async function requireInvestigation(id: string): Promise<Investigation> {
  const found = await getInvestigation(id);
  if (!found) throw new Error(CASE_GONE);
  return found;
}

/** The space's cases: every case (`parent` undefined), the top-level ones (`parent` null), or the children of a case. */
function casesOf(space: string, parent?: string | null) {
  let query = bridgeDb.selectFrom("investigations").where((eb) => inSpace(eb, "org_id", space));
  if (parent === null) query = query.where("parent_id", "is", null);
  else if (parent !== undefined) query = query.where("parent_id", "=", parent);
  return query.orderBy("updated_at", "desc").orderBy("id");
}

/**
 * The space's cases, newest updated first: every case (`parent` undefined),
 * the top-level ones (`parent` null), or the children of a case.
 */
export async function listInvestigations(space: string, parent?: string | null): Promise<Investigation[]> {
  const rows = await casesOf(space, parent).selectAll().execute();
  return rows.map((r) => readCase(r as StoredCase));
}

/**
 * The same cases with only what a list shows of them, for the lists that are
 * read again every few seconds: the findings, hypotheses and logs stay in the
 * database. The leading hypothesis is the row's, else the first stored one.
 */
export async function listCaseSummaries(space: string, parent?: string | null): Promise<CaseSummary[]> {
  const rows = await casesOf(space, parent)
    .select([
      "id",
      "org_id",
      "title",
      "status",
      "outcome",
      "header",
      "parent_id",
      "created_at",
      "concluded_at",
      "updated_at",
      sql<string | null>`COALESCE(NULLIF(hypothesis, ''), json_extract(${listIn("reasoning_chain")}, '$[0].claim'))`.as("leading"),
    ])
    .execute();
  return rows.map((r) => ({
    id: r.id,
    orgId: r.org_id ?? "",
    title: r.title ?? "",
    status: r.status ?? "active",
    outcome: r.outcome ?? null,
    leadingHypothesis: typeof r.leading === "string" && r.leading.trim() !== "" ? r.leading : null,
    header: readHeader(r.header),
    parentId: r.parent_id ?? null,
    createdAt: r.created_at ?? null,
    concludedAt: r.concluded_at ?? null,
    updatedAt: r.updated_at ?? null,
  }));
}

/** Stamps the case changed now, touching nothing else: carried forward, it is no longer stale. */
export async function touchInvestigation(id: string): Promise<void> {
  const rows = await returningRows(bridgeDb.updateTable("investigations").set(changeStamp()).where("id", "=", id).returning("id"));
  if (rows.length === 0) throw new Error(CASE_GONE);
}

/** The space's `limit` most relevant cases: the active ones first, then the newest updated. */
export async function relevantInvestigations(space: string, limit: number): Promise<Investigation[]> {
  const rows = await bridgeDb
    .selectFrom("investigations")
    .selectAll()
    .where((eb) => inSpace(eb, "org_id", space))
    .orderBy(sql`CASE WHEN status = 'active' THEN 0 ELSE 1 END`)
    .orderBy("updated_at", "desc")
    .orderBy("id")
    .limit(limit)
    .execute();
  return rows.map((r) => readCase(r as StoredCase));
}

/**
 * Deletes the case with all its sub-cases, however deep, in one statement: a
 * sub-case left behind would point at a case that is gone, and no list shows it.
 */
export async function deleteInvestigation(space: string, id: string): Promise<void> {
  await sql`WITH RECURSIVE subtree(id) AS (
      SELECT id FROM investigations WHERE id = ${id} AND ${inSpaceSql("org_id", space)}
      UNION
      SELECT i.id FROM investigations i JOIN subtree s ON i.parent_id = s.id WHERE ${inSpaceSql("i.org_id", space)}
    )
    DELETE FROM investigations WHERE id IN (SELECT id FROM subtree)`.execute(bridgeDb);
}

/** The space condition of hand-written SQL; `column` is a constant of this module. */
function inSpaceSql(column: string, space: string) {
  const c = sql.ref(column);
  return isPersonalSpace(space) ? sql`(${c} = ${space} OR ${c} IS NULL)` : sql`${c} = ${space}`;
}

/** Trimmed and cut to 200; an empty title is ignored. */
export async function updateInvestigationTitle(id: string, title: string): Promise<void> {
  const text = cut(title.trim(), TITLE_LIMIT);
  if (text === "") return;
  await bridgeDb.updateTable("investigations").set({ title: text, ...changeStamp() }).where("id", "=", id).execute();
}

/** The conversation's bound case (null unbinds it). */
export async function linkSessionToInvestigation(session: string, investigation: string | null): Promise<void> {
  await bridgeDb.updateTable("chat_sessions").set({ investigation_id: investigation }).where("id", "=", session).execute();
}
