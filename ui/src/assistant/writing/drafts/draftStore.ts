// Drafts of long files, sent in parts and written after one approval of the
// whole. They live in memory for the application run, keyed by space, chat
// session and path. Sealing ties a draft to the card of its last part, so that
// approving an older card writes nothing.
import { withoutLeadingSlashes } from "../../../foundation/workspace/paths";
import { textHash } from "./textHash";

export const DRAFT_IDLE_MS = 60 * 60_000;
export const SEALED_DRAFT_MS = 24 * 60 * 60_000;

export type DraftTemplate = "zelt-document";

export interface DraftSeal {
  /** The id of the card built for the last part; the call carries it back on approval. */
  card: string;
  lastHash: string;
  bodyLength: number;
  sealedAt: number;
}

export interface Draft {
  id: string;
  path: string;
  body: string;
  template: DraftTemplate | null;
  title: string | null;
  fullRewriteReason: string | null;
  parts: number;
  touchedAt: number;
  sealed: DraftSeal | null;
}

export interface DraftKey {
  space: string;
  session: string | undefined;
  path: string;
}

const drafts = new Map<string, Draft & { space: string; session: string }>();

const keyText = ({ space, session, path }: DraftKey) => JSON.stringify([space, session ?? "", withoutLeadingSlashes(path)]);

const uuidStart = () => crypto.randomUUID().toLowerCase().slice(0, 8);

function expired(draft: Draft, now: number): boolean {
  return draft.sealed ? now - draft.sealed.sealedAt >= SEALED_DRAFT_MS : now - draft.touchedAt >= DRAFT_IDLE_MS;
}

/** The open draft of the key; an expired one is removed and none answered. */
export function openDraft(key: DraftKey): Draft | null {
  const k = keyText(key);
  const draft = drafts.get(k);
  if (!draft) return null;
  if (expired(draft, Date.now())) {
    drafts.delete(k);
    return null;
  }
  return draft;
}

/** The open draft of the key when its id is `id`. */
export function openDraftWithId(key: DraftKey, id: string): Draft | null {
  const draft = openDraft(key);
  return draft && draft.id === id ? draft : null;
}

export interface NewDraft {
  body: string;
  template: DraftTemplate | null;
  title: string | null;
  fullRewriteReason: string | null;
}

/** A new draft from its first part; it replaces any open draft of the key, which is answered. */
export function startDraft(key: DraftKey, first: NewDraft): { draft: Draft; replaced: Draft | null } {
  const replaced = openDraft(key);
  const draft = {
    ...first,
    id: `d${uuidStart()}`,
    path: withoutLeadingSlashes(key.path),
    parts: 1,
    touchedAt: Date.now(),
    sealed: null,
    space: key.space,
    session: key.session ?? "",
  };
  drafts.set(keyText(key), draft);
  return { draft, replaced };
}

/** Adds a part that is not the last: the draft grows, is touched now and is no longer sealed. */
export function addDraftPart(draft: Draft, content: string): void {
  draft.body += content;
  draft.parts += 1;
  draft.touchedAt = Date.now();
  draft.sealed = null;
}

/** Seals the draft for the card of its last part; answers the card's id. */
export function sealDraft(draft: Draft, lastPart: string): string {
  const card = uuidStart();
  draft.sealed = { card, lastHash: textHash(lastPart), bodyLength: draft.body.length, sealedAt: Date.now() };
  return card;
}

/** Whether the approved card is the one the draft is sealed for, with this last part and body. */
export function sealMatches(draft: Draft, card: unknown, lastPart: string): boolean {
  const seal = draft.sealed;
  return (
    seal !== null &&
    typeof card === "string" &&
    seal.card === card &&
    seal.lastHash === textHash(lastPart) &&
    seal.bodyLength === draft.body.length
  );
}

export function unsealDraft(draft: Draft): void {
  draft.sealed = null;
}

/** Drops the open draft of the key; answers it, or null when there was none. */
export function dropDraft(key: DraftKey): Draft | null {
  const draft = openDraft(key);
  if (draft) drafts.delete(keyText(key));
  return draft;
}

/**
 * The cancel of a last part's card: its draft is dropped when the draft is
 * still sealed for that card (a newer card keeps it). `args` are the
 * arguments of the cancelled append_workspace_file call.
 */
export function dropDraftOfCancelledCard(space: string, session: string | undefined, args: Record<string, unknown>): boolean {
  const { path, draft: id, card } = args;
  if (typeof path !== "string" || typeof id !== "string") return false;
  const key = { space, session, path };
  const draft = openDraftWithId(key, id);
  if (!draft || draft.sealed === null || draft.sealed.card !== card) return false;
  drafts.delete(keyText(key));
  return true;
}

/** The edit-and-resend of a message: the session's drafts touched at or after `since` (ms) are dropped. */
export function dropDraftsTouchedSince(space: string, session: string | undefined, since: number): number {
  let dropped = 0;
  for (const [k, draft] of drafts) {
    if (draft.space === space && draft.session === (session ?? "") && draft.touchedAt >= since) {
      drafts.delete(k);
      dropped++;
    }
  }
  return dropped;
}

/** The session's open drafts in the space, sealed ones included, oldest first; expired ones are removed. */
export function openDraftsOf(space: string, session: string | undefined): Draft[] {
  const now = Date.now();
  const open: Draft[] = [];
  for (const [k, draft] of drafts) {
    if (draft.space !== space || draft.session !== (session ?? "")) continue;
    if (expired(draft, now)) drafts.delete(k);
    else open.push(draft);
  }
  return open;
}

/** Forgets every draft (tests start from nothing). */
export function forgetDrafts(): void {
  drafts.clear();
}
