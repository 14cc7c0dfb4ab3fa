// The work that starts when a space becomes current. The bodies of the steps
// belong to the features that own them (consolidation, note indexing,
// workflow profiles); they install them here.
import { useSpaceStore, type CurrentUser } from "../../stores/spaceStore";

export const CONSOLIDATION_RESUME_DELAY_MS = 15_000;

export interface SpaceWork {
  /** Continues the space's unfinished consolidation jobs. */
  resumeConsolidationJobs: (spaceId: string) => Promise<void> | void;
  /** Re-indexes the space's workspace notes. */
  indexWorkspaceNotes: (spaceId: string) => Promise<void> | void;
  /** The user's own active profile, else the space's, else null (the built-in default). */
  loadWorkflowProfile: (spaceId: string, user: CurrentUser) => Promise<unknown>;
  /** Makes a profile current; null is the built-in default. */
  applyWorkflowProfile: (profile: unknown) => void;
}

const none: SpaceWork = {
  resumeConsolidationJobs: () => {},
  indexWorkspaceNotes: () => {},
  loadWorkflowProfile: async () => null,
  applyWorkflowProfile: () => {},
};

let work: SpaceWork = { ...none };

export function installSpaceWork(parts: Partial<SpaceWork>): void {
  work = { ...work, ...parts };
}

const resumed = new Set<string>();
let profileLoad = 0;

export function enterSpace(spaceId: string, user: CurrentUser): void {
  if (!resumed.has(spaceId)) {
    resumed.add(spaceId);
    setTimeout(() => {
      Promise.resolve()
        .then(() => work.resumeConsolidationJobs(spaceId))
        .catch((e) => console.warn("[consolidation] resume failed", e));
    }, CONSOLIDATION_RESUME_DELAY_MS);
  }
  Promise.resolve()
    .then(() => work.indexWorkspaceNotes(spaceId))
    .catch((e) => console.warn("[workspace] note indexing failed", e));
  void runWorkflowStep(spaceId, user);
}

/** Re-indexes the space's workspace notes outside its entry: after records came in by a sync or a bundle. */
export function indexSpaceNotes(spaceId: string): Promise<void> {
  return Promise.resolve().then(() => work.indexWorkspaceNotes(spaceId));
}

/** Loads and applies the space's profile; also run after each change of the profiles. */
export async function runWorkflowStep(spaceId: string, user: CurrentUser): Promise<void> {
  const load = ++profileLoad;
  // Only the latest load, for the space still current, takes effect.
  const current = () => load === profileLoad && useSpaceStore.getState().orgId === spaceId;
  let profile: unknown = null;
  try {
    profile = await work.loadWorkflowProfile(spaceId, user);
  } catch {
    if (!current()) return;
    console.warn("[workflow] profile load failed; using default");
    profile = null;
  }
  if (current()) work.applyWorkflowProfile(profile ?? null);
}

/** Tests start each case as a fresh page load. */
export function resetSpaceWorkForTests(): void {
  work = { ...none };
  resumed.clear();
  profileLoad = 0;
}
