// The local start: who this installation is, its personal space's rows, the
// space to work in, and that space's work. The frame is shown once it is done.
import { localIdentity, type LocalIdentity } from "../../native";
import { useSpaceStore, type CurrentUser } from "../../stores/spaceStore";
import { bootstrapTenant } from "./bootstrapTenant";
import { enterSpace } from "./enterSpace";
import { lastSpaceRestorers } from "./startHooks";

export function userFromIdentity(identity: LocalIdentity): CurrentUser {
  const name = (identity.login ?? "").trim() || "You";
  return { id: identity.id, orgId: identity.id, teamId: identity.id, name, email: "", role: "engineer" };
}

export async function startLocal(): Promise<void> {
  let user: CurrentUser;
  try {
    user = userFromIdentity(await localIdentity());
    const space = useSpaceStore.getState();
    space.setLocalLogin(user.name);
    space.setCurrentUser(user, "local");
  } catch (e) {
    console.error("[Zelt] local start failed", e);
    throw e;
  }
  try {
    await bootstrapTenant(user);
  } catch (e) {
    console.warn("[Zelt] tenant bootstrap failed", e);
  }
  await lastSpaceRestorers.runAll("[Zelt] restoring the last space failed", user);
  const now = useSpaceStore.getState();
  if (now.currentUserId === user.id) enterSpace(now.orgId, user);
}

let running: Promise<void> | null = null;

/** One start at a time: a second call gets the same promise; a failed start is forgotten. */
export function ensureLocalStart(): Promise<void> {
  if (!running) {
    const started = startLocal();
    running = started;
    started.catch(() => {
      if (running === started) running = null;
    });
  }
  return running;
}

/** Tests start each case as a fresh page. */
export function forgetLocalStartForTests(): void {
  running = null;
}
