// The teaching thread of a machine: the space's session bound to it, or a new
// one that opens with what the system knows of the machine and where it is unsure.
import { bridgeDb, chatSpaceColumns, newId, nowIso } from "../../../foundation/data";
import { counted } from "../../text";
import { resolveCanonicalKey } from "../canonicalKey";
import { machinePicture, type MachinePicture } from "./machinePicture";
import { findTeachingThread, postThreadMessage } from "./threadMessages";

export interface TeachingThreadRequest {
  /** The current space. */
  orgId: string;
  userId: string;
  equipmentKey: string;
}

export function teachingGreeting(p: MachinePicture): string {
  return (
    `This is the teaching thread for ${p.displayName}. Anything you tell me here becomes part of how I read its documents and answer about it. ` +
    `Current picture: ${counted(p.documents, "document")} read, ${p.nodes} knowledge nodes.` +
    (p.openQuestions > 0 ? ` I still have ${counted(p.openQuestions, "open question")} on the document cards.` : "") +
    " Correct me freely; your word outranks anything I extracted."
  );
}

export async function getOrCreateTeachingThread(r: TeachingThreadRequest): Promise<{ sessionId: string; created: boolean }> {
  const key = await resolveCanonicalKey(r.orgId, r.equipmentKey);
  const existing = await findTeachingThread(r.orgId, key);
  if (existing) return { sessionId: existing, created: false };

  const picture = await machinePicture(r.orgId, key);
  const sessionId = newId();
  const now = nowIso();
  await bridgeDb
    .insertInto("chat_sessions")
    .values({
      id: sessionId,
      user_id: r.userId,
      ...chatSpaceColumns(r.orgId),
      title: `Teaching: ${picture.displayName}`,
      equipment_key: key,
      total_cost: 0,
      tool_calls: 0,
      model_mode: "standard",
      created_at: now,
      updated_at: now,
    })
    .execute();
  await postThreadMessage(sessionId, teachingGreeting(picture));
  return { sessionId, created: true };
}
