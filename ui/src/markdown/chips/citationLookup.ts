// The node a citation names: the first node of the space whose title is the
// cited title. Answers, found or not, are kept per space and title for the run.
import { sql } from "kysely";

import { inSpace } from "../../foundation/data/conventions/space";
import { bridgeDb } from "../../foundation/data/sql/bridgeDb";

export interface CitedNode {
  id: string;
  title: string;
  sourceSection: string | null;
  content: string;
}

const answers = new Map<string, Promise<CitedNode | null>>();

async function readCitedNode(space: string, title: string): Promise<CitedNode | null> {
  const row = await bridgeDb
    .selectFrom("kb_nodes")
    .select(["id", "title", "source_section", "content"])
    .where((eb) => inSpace(eb, "org_id", space))
    .where("title", "=", title)
    .orderBy(sql`julianday(created_at)`)
    .orderBy("id")
    .limit(1)
    .executeTakeFirst();
  return row ? { id: row.id, title: row.title ?? title, sourceSection: row.source_section ?? null, content: row.content ?? "" } : null;
}

export function lookUpCitation(space: string, title: string): Promise<CitedNode | null> {
  const key = `${space}\u0000${title}`;
  let answer = answers.get(key);
  if (!answer) {
    // A failed read is not an answer: the next hover asks again.
    answer = readCitedNode(space, title).catch((e) => {
      answers.delete(key);
      throw e;
    });
    answers.set(key, answer);
  }
  return answer;
}

/** Forgets every answer (tests). */
export const forgetCitations = () => answers.clear();

/** The node's content as one line: Markdown marks at line starts gone, blanks collapsed, cut to 200. */
export function citationExcerpt(content: string): string {
  const plain = content
    .split("\n")
    .map((line) => line.replace(/^[#*`>\s-]+/, ""))
    .join(" ")
    .replace(/\s+/g, " ")
    .trim();
  return plain.length > 200 ? `${plain.slice(0, 200)}…` : plain;
}
