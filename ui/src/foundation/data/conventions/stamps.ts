// Who wrote what: the stamps every writer puts on stamped rows and entries.
import { useSpaceStore } from "../../stores/spaceStore";
import { newId } from "./ids";
import { nowIso } from "./time";

/** The current user's id, or null when nobody is set. */
export const currentActor = (): string | null => useSpaceStore.getState().currentUserId || null;

const actor = (user?: string | null): string | null => user ?? currentActor();

/** On inserts of documents, knowledge nodes and cases. */
export const authorStamp = (user?: string | null) => {
  const by = actor(user);
  return { added_by: by, changed_by: by };
};

/** On every update of a stamped row. */
export const changeStamp = (user?: string | null) => ({ updated_at: nowIso(), changed_by: actor(user) });

/** On an entry added to a JSON list column; `by` is left out without a user. */
export const entryStamp = (user?: string | null): { uid: string; by?: string } => {
  const by = actor(user);
  return by ? { uid: newId(), by } : { uid: newId() };
};
