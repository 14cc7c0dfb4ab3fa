// Which rows belong to the current space. A row whose space id is null, or is
// the personal space's id, belongs to the personal space.
import type { ExpressionBuilder, Expression, SqlBool } from "kysely";

import { useSpaceStore } from "../../stores/spaceStore";

export const currentSpace = (): string => useSpaceStore.getState().orgId;

export function isPersonalSpace(spaceId: string): boolean {
  const { personalOrgId } = useSpaceStore.getState();
  return personalOrgId !== "" && spaceId === personalOrgId;
}

/** The builder's condition for `column` naming the given space. */
export function inSpace(
  // Any statement's builder: the column is a constant of the caller's.
  eb: ExpressionBuilder<any, any>,
  column: string,
  spaceId: string,
): Expression<SqlBool> {
  return isPersonalSpace(spaceId)
    ? eb.or([eb(column, "=", spaceId), eb(column, "is", null)])
    : eb(column, "=", spaceId);
}

/** The same condition for hand-written SQL; `column` is a constant of the caller's. */
export function spaceSql(column: string, spaceId: string): { sql: string; params: string[] } {
  return isPersonalSpace(spaceId)
    ? { sql: `(${column} = ? OR ${column} IS NULL)`, params: [spaceId] }
    : { sql: `${column} = ?`, params: [spaceId] };
}
