// Making the test questions: the user's own are kept; the generated ones are
// made again from the space's live knowledge (verified first, then the
// surest, then the oldest), evenly spread over each machine's nodes, and from
// the workspace notes' longer chunks.
import { sql } from "kysely";

import { bridgeDb, inSpace, rawQuery, spaceSql } from "../foundation/data";
import { readQuestions, writeQuestions, type TestQuestion } from "./evalFiles";
import { evenlySpaced, questionFrom } from "./questionText";

export const QUESTIONS_PER_MACHINE = 60;
export const NOTE_QUESTIONS = 20;
const MIN_NODE_CHARS = 80;
const MIN_CHUNK_CHARS = 120;

interface QuestionNode {
  id: string;
  title: string;
  content: string;
  machine: string | null;
}

/** Live nodes with something to say: not archived, merged or superseded by a live node, no figure or table image. */
async function questionNodes(space: string): Promise<QuestionNode[]> {
  const rows = await bridgeDb
    .selectFrom("kb_nodes as n")
    .leftJoin("kb_documents as d", "d.id", "n.document_id")
    .select(["n.id", "n.title", "n.content", "d.equipment_key"])
    .where((eb) => inSpace(eb, "n.org_id", space))
    .where((eb) => eb.or([eb("n.status", "is", null), eb("n.status", "!=", "archived")]))
    .where("n.merged_into", "is", null)
    .where((eb) => eb.or([eb("n.node_type", "is", null), eb("n.node_type", "!=", "figure")]))
    .where((eb) => eb.or([eb("n.content_format", "is", null), eb("n.content_format", "!=", "image_ref")]))
    .where(sql<boolean>`length(coalesce(n.content, '')) > ${MIN_NODE_CHARS}`)
    .where(({ not, exists, selectFrom }) =>
      not(
        exists(
          selectFrom("kb_nodes as s")
            .select("s.id")
            .whereRef("s.supersedes_id", "=", "n.id")
            .where("s.merged_into", "is", null)
            .where((eb) => eb.or([eb("s.status", "is", null), eb("s.status", "!=", "archived")])),
        ),
      ),
    )
    .orderBy(sql`coalesce(n.verified_by_user, 0)`, "desc")
    .orderBy(sql`coalesce(n.confidence, 0)`, "desc")
    .orderBy(sql`julianday(n.created_at)`, "asc")
    .orderBy("n.id")
    .execute();
  return rows.map((r) => ({ id: r.id, title: r.title ?? "", content: r.content ?? "", machine: r.equipment_key ?? null }));
}

function nodeQuestions(nodes: readonly QuestionNode[], perMachine: number): TestQuestion[] {
  const byMachine = new Map<string | null, QuestionNode[]>();
  for (const n of nodes) byMachine.set(n.machine, [...(byMachine.get(n.machine) ?? []), n]);
  const questions: TestQuestion[] = [];
  for (const [machine, group] of byMachine) {
    for (const n of evenlySpaced(group, perMachine)) {
      const question = questionFrom(n.title, n.content);
      if (question) questions.push({ id: `gen-${n.id}`, machine, question, expect_nodes: [n.id], source: "generated" });
    }
  }
  return questions;
}

async function noteQuestions(space: string): Promise<TestQuestion[]> {
  const where = spaceSql("org_id", space);
  const chunks = await rawQuery(
    `SELECT path, heading, text, chunk_index FROM workspace_chunks WHERE ${where.sql} AND length(text) > ? ORDER BY path, chunk_index`,
    [...where.params, MIN_CHUNK_CHARS],
  );
  const questions: TestQuestion[] = [];
  for (const [path, heading, text, index] of evenlySpaced(chunks, NOTE_QUESTIONS)) {
    const question = questionFrom(String(heading ?? ""), String(text ?? ""));
    if (question && typeof path === "string" && path !== "")
      questions.push({ id: `note-${path}-${Number(index ?? 0)}`, machine: null, question, expect_nodes: [], expect_path: path, source: "generated" });
  }
  return questions;
}

/** Rewrites the questions file: the user's questions, then the generated ones; answers all of them. */
export async function generateTestQuestions(space: string, perMachine = QUESTIONS_PER_MACHINE): Promise<TestQuestion[]> {
  const own = (await readQuestions(space)).filter((q) => q.source === "user");
  const generated = nodeQuestions(await questionNodes(space), perMachine);
  let notes: TestQuestion[] = [];
  try {
    notes = await noteQuestions(space);
  } catch (e) {
    // The notes' index is the native side's; without it the knowledge's questions still count.
    console.warn("[quality] the notes' chunks could not be read", e);
  }
  const questions = [...own, ...generated, ...notes];
  await writeQuestions(space, questions);
  return questions;
}
