// Where chats are kept: every session belongs to the personal space; a team
// space's chats carry that space's id in `space_id`, so that leaving a team
// never takes the person's own conversations with it.
import type { Expression, ExpressionBuilder, SqlBool } from "kysely";

import { useSpaceStore } from "../../stores/spaceStore";

const personalSpace = (): string => useSpaceStore.getState().personalOrgId;

/** The space columns of a new session of the given space. */
export function chatSpaceColumns(spaceId: string): { org_id: string; space_id: string | null } {
  const personal = personalSpace() || spaceId;
  return { org_id: personal, space_id: spaceId === personal ? null : spaceId };
}

/** The builder's condition for a session of the given space. */
export function inChatSpace(eb: ExpressionBuilder<any, any>, spaceId: string): Expression<SqlBool> {
  const personal = personalSpace() || spaceId;
  if (spaceId === personal) return eb.and([eb("org_id", "=", personal), eb.or([eb("space_id", "is", null), eb("space_id", "=", personal)])]);
  return eb.and([eb("org_id", "=", personal), eb("space_id", "=", spaceId)]);
}
