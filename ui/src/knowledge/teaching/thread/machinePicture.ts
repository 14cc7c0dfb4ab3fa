// What the system holds about a machine, as the teaching thread tells it:
// the documents of its family, their knowledge nodes and open questions.
import { bridgeDb, inSpace } from "../../../foundation/data";
import { machineScopeKeys } from "../../families";
import { openQuestionsOfMachine } from "../../reading/pipeline/documentRows";

export interface MachinePicture {
  displayName: string;
  documents: number;
  nodes: number;
  openQuestions: number;
}

/** The machine's display name, else its key. */
export async function machineDisplayName(orgId: string, key: string): Promise<string> {
  const row = await bridgeDb
    .selectFrom("equipment_registry")
    .select("display_name")
    .where("org_id", "=", orgId)
    .where("equipment_key", "=", key)
    .executeTakeFirst();
  return row?.display_name?.trim() || key;
}

/** The documents of the machine's scope keys in the space, oldest first. */
export async function machineDocuments(orgId: string, keys: readonly string[]) {
  if (keys.length === 0) return [];
  return bridgeDb
    .selectFrom("kb_documents")
    .select(["id", "original_name", "filename", "created_at"])
    .where((eb) => inSpace(eb, "org_id", orgId))
    .where("equipment_key", "in", [...keys])
    .orderBy("created_at")
    .orderBy("id")
    .execute();
}

/** The knowledge nodes of those documents that count as knowledge: not merged away, not section headings. */
export function machineNodes(orgId: string, keys: readonly string[]) {
  return bridgeDb
    .selectFrom("kb_nodes as n")
    .innerJoin("kb_documents as d", "d.id", "n.document_id")
    .where((eb) => inSpace(eb, "d.org_id", orgId))
    .where("d.equipment_key", "in", [...keys])
    .where("n.merged_into", "is", null)
    .where("n.node_type", "<>", "section");
}

export async function machinePicture(orgId: string, key: string): Promise<MachinePicture> {
  const keys = await machineScopeKeys(orgId, key);
  const [displayName, documents, openQuestions] = await Promise.all([machineDisplayName(orgId, key), machineDocuments(orgId, keys), openQuestionsOfMachine(orgId, key)]);
  let nodes = 0;
  if (documents.length > 0) {
    const row = await machineNodes(orgId, keys)
      .select((eb) => eb.fn.countAll<number>().as("n"))
      .executeTakeFirst();
    nodes = Number(row?.n ?? 0);
  }
  return { displayName, documents: documents.length, nodes, openQuestions };
}
