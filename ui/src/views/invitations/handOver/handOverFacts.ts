// What the hand-over dialog can offer, read from the current space: a message
// to send (an owner whose repository is on GitHub or GitLab), the reason no
// link can be sent, the owners who can invite, or the share a machine of the
// personal space needs first.
import { gitSyncConfig } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { inviteReach, invitationLink, type BlockedReason, type HandOverMoment, type InvitationTarget } from "../../../invitations";
import { registeredMachines } from "../../../knowledge/machines";
import { listSpaceMembers } from "../../spaces/members/memberEntries";
import { listUserSpaces } from "../../spaces/shared";
import type { SharedMachine } from "../share/ShareMachineDialog";

export type HandOverFacts =
  | { kind: "send"; spaceId: string; space: string; gitlab: boolean; link: string }
  | { kind: "blocked"; space: string; reason: BlockedReason }
  | { kind: "not-owner"; space: string; owners: string[] }
  | { kind: "personal"; machine: SharedMachine | null };

function targetOf(moment: HandOverMoment): InvitationTarget {
  return moment.kind === "machine" ? { kind: "machine", key: moment.equipmentKey } : { kind: "case", id: moment.caseId };
}

/** The registered machine of the personal space whose key or alias is the given key, in any case. */
async function personalMachine(spaceId: string, key: string | null): Promise<SharedMachine | null> {
  const wanted = key?.trim().toLowerCase();
  if (!wanted) return null;
  const found = (await registeredMachines(spaceId)).find(
    (m) => m.equipmentKey.toLowerCase() === wanted || m.aliases.some((a) => a.toLowerCase() === wanted),
  );
  return found ? { equipmentKey: found.equipmentKey, name: found.displayName.trim() || found.equipmentKey } : null;
}

export async function readHandOverFacts(moment: HandOverMoment): Promise<HandOverFacts> {
  const { orgId, personalOrgId, currentUserId } = useSpaceStore.getState();
  if (orgId === personalOrgId) {
    if (moment.kind === "machine") return { kind: "personal", machine: { equipmentKey: moment.equipmentKey, name: moment.name } };
    return { kind: "personal", machine: await personalMachine(orgId, moment.equipmentKey) };
  }
  const [spaces, members] = await Promise.all([listUserSpaces(currentUserId), listSpaceMembers(orgId, currentUserId)]);
  const space = spaces.find((s) => s.id === orgId)?.name ?? "";
  if (members.find((m) => m.me)?.role !== "owner") {
    const owners = members.filter((m) => m.role === "owner" && !m.me).map((m) => m.name.trim() || m.login.trim());
    return { kind: "not-owner", space, owners: owners.filter((n) => n !== "") };
  }
  const config = (await gitSyncConfig(orgId)).config;
  const { reach, blocked } = inviteReach(config);
  const link = reach === "github" || reach === "gitlab" ? invitationLink(config?.remote ?? "", targetOf(moment), reach === "gitlab") : null;
  if (!link) return { kind: "blocked", space, reason: blocked ?? "nowhere" };
  return { kind: "send", spaceId: orgId, space, gitlab: reach === "gitlab", link };
}
