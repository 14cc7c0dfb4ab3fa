// The window's reactions when membership changes without the user asking:
// a leave the team confirmed ("space-left"), a leave it never got
// ("space-back"), and a current team space that is no longer the user's.
// Installed once with the frame; it draws nothing of its own but toasts.
import { toast } from "sonner";

import { invalidateEverything, queryClient } from "../../../foundation/data";
import { EVENTS, spaceFormer, subscribe, type FormerSpace, type MembershipEvent } from "../../../foundation/native";
import { readJson, removeKey, STORAGE_KEYS, writeJson } from "../../../foundation/shell";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { forgetSpaceLocally } from "../leave/forgetSpace";
import { isLeaving } from "../leave/leavingStore";
import { listUserSpaces, spaceEntryKeys, type SpaceEntry } from "../shared";
import { NOTICE_TEXTS } from "../spaceTexts";
import { moveToPersonal } from "../switching/switchSpace";

/** Space names seen this run: the caches are emptied at every switch, the names are wanted after. */
const knownNames = new Map<string, string>();

function learnNames(spaces: readonly { id: string; name: string }[]): void {
  for (const s of spaces) if (s.name) knownNames.set(s.id, s.name);
}

export const knownSpaceName = (spaceId: string): string | undefined => knownNames.get(spaceId);

function readLeaveBacks(person: string): string[] {
  const stored = readJson<unknown>(STORAGE_KEYS.leaveBack(person), []);
  return Array.isArray(stored) ? stored.filter((id): id is string => typeof id === "string") : [];
}

function tellLeaveBack(spaceId: string): void {
  toast(NOTICE_TEXTS.leaveBack(knownSpaceName(spaceId) ?? NOTICE_TEXTS.someTeamSpace), { id: `leave-back:${spaceId}` });
}

/** The leaves of the signed-in user that came back while another account was signed in. */
function tellKeptLeaveBacks(): void {
  const person = useSpaceStore.getState().currentUserId;
  if (!person) return;
  const kept = readLeaveBacks(person);
  if (kept.length === 0) return;
  removeKey(STORAGE_KEYS.leaveBack(person));
  kept.forEach(tellLeaveBack);
}

function onSpaceLeft(event: MembershipEvent): void {
  const { currentUserId, orgId } = useSpaceStore.getState();
  if (event.person !== currentUserId) {
    forgetSpaceLocally(event.space_id, event.person, { sharedComputer: event.shared_computer });
    return;
  }
  forgetSpaceLocally(event.space_id, event.person, { sharedComputer: event.shared_computer, dropStatus: true });
  if (orgId === event.space_id) moveToPersonal();
  void invalidateEverything();
}

function onSpaceBack(event: MembershipEvent): void {
  const { currentUserId } = useSpaceStore.getState();
  if (event.person === currentUserId) {
    tellLeaveBack(event.space_id);
    void queryClient.invalidateQueries({ queryKey: spaceEntryKeys.all });
    return;
  }
  const kept = readLeaveBacks(event.person);
  if (!kept.includes(event.space_id)) writeJson(STORAGE_KEYS.leaveBack(event.person), [...kept, event.space_id]);
}

let checking = false;

/** Moves the user out of a current team space that their spaces no longer hold. */
export async function checkCurrentMembership(): Promise<void> {
  const { currentUserId, orgId, spaceKind } = useSpaceStore.getState();
  if (checking || !currentUserId || spaceKind !== "team" || isLeaving(orgId)) return;
  checking = true;
  try {
    // A fresh read: a cached list may predate the space the user just entered.
    const spaces = await listUserSpaces(currentUserId);
    learnNames(spaces);
    const now = useSpaceStore.getState();
    if (now.currentUserId !== currentUserId || now.orgId !== orgId || isLeaving(orgId)) return;
    if (spaces.some((s) => s.id === orgId)) return;
    let former: FormerSpace[] = [];
    try {
      former = await spaceFormer();
    } catch (e) {
      console.warn("[spaces] the former spaces could not be read", e);
    }
    learnNames(former.map((f) => ({ id: f.space_id, name: f.name })));
    if (useSpaceStore.getState().orgId !== orgId) return;
    const name = knownSpaceName(orgId) ?? NOTICE_TEXTS.thatTeamSpace;
    moveToPersonal();
    toast(former.some((f) => f.space_id === orgId) ? NOTICE_TEXTS.noLongerFormer(name) : NOTICE_TEXTS.noLonger(name));
    void invalidateEverything();
  } catch (e) {
    console.warn("[spaces] the membership check failed", e);
  } finally {
    checking = false;
  }
}

/** Learns names from every read of the user's spaces, and checks the current one against it. */
function watchSpaceEntries(): () => void {
  return queryClient.getQueryCache().subscribe((event) => {
    if (event.type !== "updated" || event.action.type !== "success") return;
    const key = event.query.queryKey;
    if (key[0] === "former-spaces") {
      learnNames(((event.query.state.data ?? []) as FormerSpace[]).map((f) => ({ id: f.space_id, name: f.name })));
      return;
    }
    if (key[0] !== spaceEntryKeys.all[0] || key[1] !== useSpaceStore.getState().currentUserId) return;
    const spaces = (event.query.state.data ?? []) as SpaceEntry[];
    learnNames(spaces);
    const { orgId, spaceKind } = useSpaceStore.getState();
    if (spaceKind === "team" && !spaces.some((s) => s.id === orgId)) void checkCurrentMembership();
  });
}

export function MembershipNotices(): () => void {
  const stops = [
    subscribe<MembershipEvent>(EVENTS.spaceLeft, (e) => e.payload && onSpaceLeft(e.payload)),
    subscribe<MembershipEvent>(EVENTS.spaceBack, (e) => e.payload && onSpaceBack(e.payload)),
    watchSpaceEntries(),
    useSpaceStore.subscribe((s, before) => {
      if (s.currentUserId !== before.currentUserId) tellKeptLeaveBacks();
    }),
  ];
  tellKeptLeaveBacks();
  return () => stops.forEach((stop) => stop());
}
