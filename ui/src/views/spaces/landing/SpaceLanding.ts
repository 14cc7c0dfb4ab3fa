// After joining from an invitation that named a case or a machine: open it
// once the joined space is current. When it has not arrived yet, look again
// every 5 s and ask for a sync at most once a minute, for 330 s at most.
// Installed once with the frame; one landing runs at a time.
import { toast } from "sonner";

import { bridgeDb } from "../../../foundation/data";
import { gitSyncNow } from "../../../foundation/native";
import { useLandingStore, type Landing } from "../../../foundation/stores/landingStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { requestIndexFocus } from "../../../knowledge/index/indexFocus";
import { registeredMachines } from "../../../knowledge/machines";
import { LANDING_TEXTS } from "../spaceTexts";

export const LANDING_CHECK_MS = 5000;
export const LANDING_SYNC_EVERY_MS = 60_000;
export const LANDING_GIVE_UP_MS = 330_000;
const TITLE_MAX = 40;
const TOAST_ID = "space-landing";

const cutTitle = (title: string): string => {
  const chars = Array.from(title);
  return chars.length > TITLE_MAX ? `${chars.slice(0, TITLE_MAX).join("")}...` : title;
};

/** Opens what the landing names; false when it is not on this computer yet. */
async function openTarget({ spaceId, target }: Landing): Promise<boolean> {
  if (target.kind === "case") {
    const row = await bridgeDb
      .selectFrom("investigations")
      .select(["id", "title"])
      .where("id", "=", target.id)
      .where("org_id", "=", spaceId)
      .executeTakeFirst();
    if (!row) return false;
    useTabStore.getState().openTab({ id: `investigation-${target.id}`, type: "investigation", entityId: target.id, title: cutTitle(row.title ?? "") });
    return true;
  }
  const wanted = target.key.toLowerCase();
  const machine = (await registeredMachines(spaceId)).find(
    (m) => m.equipmentKey.toLowerCase() === wanted || m.aliases.some((a) => a.toLowerCase() === wanted),
  );
  if (!machine) return false;
  useTabStore.getState().openTab({ id: "system-index", type: "system-index", title: "System Index" });
  requestIndexFocus(machine.equipmentKey);
  return true;
}

class LandingRun {
  private timers: ReturnType<typeof setTimeout>[] = [];
  private ended = false;
  private told = false;
  private syncFailed = false;
  private lastSync = -Infinity;
  private readonly started = Date.now();

  constructor(private readonly landing: Landing) {}

  start(): void {
    void this.check();
  }

  end(): void {
    this.ended = true;
    this.timers.forEach(clearTimeout);
    this.timers = [];
  }

  private stillWanted(): boolean {
    return !this.ended && useLandingStore.getState().landing === this.landing && useSpaceStore.getState().orgId === this.landing.spaceId;
  }

  private finish(): void {
    this.end();
    if (useLandingStore.getState().landing === this.landing) useLandingStore.getState().setLanding(null);
  }

  private async check(): Promise<void> {
    if (!this.stillWanted()) return;
    let opened = false;
    try {
      opened = await openTarget(this.landing);
    } catch (e) {
      console.warn("[spaces] the landing could not look for its target", e);
    }
    if (!this.stillWanted()) return;
    if (opened) {
      if (this.told) toast.dismiss(TOAST_ID);
      this.finish();
      return;
    }
    const machine = this.landing.target.kind === "machine";
    if (Date.now() - this.started >= LANDING_GIVE_UP_MS) {
      toast(machine ? LANDING_TEXTS.machineGaveUp : LANDING_TEXTS.caseGaveUp, { id: TOAST_ID, duration: 12_000 });
      this.finish();
      return;
    }
    if (!this.told) {
      this.told = true;
      toast(machine ? LANDING_TEXTS.machineWaiting : LANDING_TEXTS.caseWaiting, { id: TOAST_ID, duration: Infinity });
    }
    this.syncWhenDue();
    this.timers.push(setTimeout(() => void this.check(), LANDING_CHECK_MS));
  }

  private syncWhenDue(): void {
    if (this.syncFailed || Date.now() - this.lastSync < LANDING_SYNC_EVERY_MS) return;
    this.lastSync = Date.now();
    gitSyncNow(this.landing.spaceId).catch((e) => {
      this.syncFailed = true;
      console.warn("[sync] the sync for a landing failed", e);
    });
  }
}

export function SpaceLanding(): () => void {
  let run: LandingRun | null = null;
  let runFor: Landing | null = null;
  const follow = () => {
    const { landing } = useLandingStore.getState();
    const current = useSpaceStore.getState().orgId;
    if (run && runFor && (runFor !== landing || current !== runFor.spaceId)) {
      run.end();
      // Leaving the space ends the wait.
      if (runFor === landing) useLandingStore.getState().setLanding(null);
      run = null;
      runFor = null;
    }
    if (!run && landing && landing.spaceId === current) {
      runFor = landing;
      run = new LandingRun(landing);
      run.start();
    }
  };
  const stops = [useLandingStore.subscribe(follow), useSpaceStore.subscribe(follow)];
  follow();
  return () => {
    stops.forEach((stop) => stop());
    run?.end();
  };
}
