// Where later features plug into the start and the frame. Each list is empty
// until the feature that owns the work adds to it.
import type { CurrentUser } from "../../stores/spaceStore";
import { HookList } from "./hookList";

/** Step 1: the assistant's context providers and tool handlers. */
export const toolRegistrations = new HookList<() => void>();

/** Step 3: marking readings left running as interrupted, then the index area upkeep. */
export const readingStart = new HookList<() => Promise<void> | void>();

/** Step 4: the update check, 8,000 ms after start. */
export const updateChecks = new HookList<() => Promise<void> | void>();

/** Mounted with the frame: the landing after a join and the membership reactions; each answers its clean-up. */
export const frameReactions = new HookList<() => (() => void) | void>();

/** Step 4 of the local start: back to the team space last worked in. */
export const lastSpaceRestorers = new HookList<(user: CurrentUser) => Promise<void> | void>();

/** Per-space state owned elsewhere (a pending index focus, for instance), emptied with the space. */
export const spaceResets = new HookList<() => void>();

/** What is forgotten only when the user signs out (the chat drafts kept per user and space). */
export const signOutResets = new HookList<() => void>();
