// What teammates did, told in lines, from the rows the space's syncs brought
// in: new and changed cases, findings, documents and knowledge, each said
// once, in the order it first appears. The user's own work is not news.
import type { SyncNews } from "../../../foundation/native";
import { counted, NEWS_TEXTS } from "../spaceTexts";

/** A member's shown name by user id; a blank name is a member Zelt knows nothing of. */
export type MemberNames = ReadonlyMap<string, string>;

const capitalised = (text: string): string => text.charAt(0).toLocaleUpperCase() + text.slice(1);

export function personName(names: MemberNames, userId: string): string {
  const name = names.get(userId);
  if (name === undefined) return capitalised(NEWS_TEXTS.aFormerMember);
  return capitalised(name.trim() || NEWS_TEXTS.aMember);
}

type Line =
  | { kind: "opened"; by: string; title: string; findings: number }
  | { kind: "findings"; by: string; title: string; count: number }
  | { kind: "changed"; by: string; title: string }
  | { kind: "document"; by: string; title: string }
  | { kind: "knowledge"; by: string; count: number };

function told(line: Line, names: MemberNames): string {
  const name = personName(names, line.by);
  switch (line.kind) {
    case "opened":
      return `${name} opened the case ${line.title}${line.findings > 0 ? `, with ${counted(line.findings, "finding", "findings")}` : ""}`;
    case "findings":
      return `${name} added ${counted(line.count, "finding", "findings")} to ${line.title}`;
    case "changed":
      return `${name} changed the case ${line.title}`;
    case "document":
      return `${name} added the document ${line.title}`;
    case "knowledge":
      return `${name} added ${counted(line.count, "piece of knowledge", "pieces of knowledge")}`;
  }
}

/** The news lines for the user `me`, all of them; the strip shows the first few. */
export function buildNewsLines(news: SyncNews, me: string, names: MemberNames): string[] {
  const lines = new Map<string, Line>();
  const knowledge = (by: string, count: number) => {
    const line = lines.get(`knowledge:${by}`);
    if (line?.kind === "knowledge") line.count += count;
    else lines.set(`knowledge:${by}`, { kind: "knowledge", by, count });
  };

  for (const row of news.rows) {
    const by = row.by;
    if (row.table === "investigations") {
      if (row.kind === "A") {
        if (by && by !== me && !lines.has(`opened:${row.id}:${by}`))
          lines.set(`opened:${row.id}:${by}`, { kind: "opened", by, title: row.title, findings: row.findings_added ?? 0 });
        continue;
      }
      let findingsTold = false;
      for (const [person, count] of Object.entries(row.findings_by ?? {})) {
        if (person === me || !(count > 0)) continue;
        findingsTold ||= person === by;
        const line = lines.get(`findings:${row.id}:${person}`);
        if (line?.kind === "findings") line.count += count;
        else lines.set(`findings:${row.id}:${person}`, { kind: "findings", by: person, title: row.title, count });
      }
      if (by && by !== me && !findingsTold && !lines.has(`changed:${row.id}:${by}`))
        lines.set(`changed:${row.id}:${by}`, { kind: "changed", by, title: row.title });
    } else if (row.table === "kb_documents") {
      if (row.kind === "A" && by && by !== me) lines.set(`document:${row.id}`, { kind: "document", by, title: row.title });
    } else if (row.table === "kb_nodes") {
      if (row.kind === "A" && by && by !== me) knowledge(by, 1);
    }
  }
  for (const [by, count] of Object.entries(news.knowledge_by ?? {})) if (by && by !== me && count > 0) knowledge(by, count);

  // A case opened in the same span needs no line that it changed as well.
  const kept = [...lines.entries()].filter(([key, line]) => !(line.kind === "changed" && lines.has(key.replace(/^changed:/, "opened:"))));
  return kept.map(([, line]) => told(line, names));
}

export const NEWS_LINES_SHOWN = 6;
