// The invitation link: the join page, "#" and a query that names the team's
// repository (`a`), optionally a case (`c`) or a machine (`m`) to land on, and
// `g=1` when the repository is on GitLab. The part after "#" never reaches the
// join page's server, and a link never carries a token: a parsed link keeps
// these four members and ignores any other.
import type { LandingTarget } from "../foundation/stores/landingStore";
import { DEEP_LINK_PREFIX, JOIN_PAGE } from "./joinPage";

export type InvitationTarget = LandingTarget;

export interface Invitation {
  address: string;
  target: InvitationTarget | null;
  gitlab: boolean;
}

/** What a text typed or pasted into the join field is. */
export type JoinText =
  | { kind: "empty" }
  | { kind: "invitation"; invitation: Invitation }
  | { kind: "missing" }
  | { kind: "address"; address: string };

export const ADDRESS_MAX_CHARS = 2048;
const CASE_ID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const MACHINE_KEY = /^[A-Za-z0-9][A-Za-z0-9_.-]{0,127}$/;

/** The trimmed address a link can carry, or null: empty, over 2,048 characters, or with a line break. */
function carriedAddress(address: string): string | null {
  const trimmed = address.trim();
  if (trimmed === "" || /[\r\n]/.test(trimmed) || Array.from(trimmed).length > ADDRESS_MAX_CHARS) return null;
  return trimmed;
}

const caseId = (text: string | null): string | null => (text !== null && CASE_ID.test(text) ? text.toLowerCase() : null);
const machineKey = (text: string | null): string | null => (text !== null && MACHINE_KEY.test(text) ? text : null);

/** The link for the address (null when it cannot be carried); a target that does not pass its pattern is left out. */
export function invitationLink(address: string, target: InvitationTarget | null, gitlab: boolean): string | null {
  const a = carriedAddress(address);
  if (a === null) return null;
  const query = new URLSearchParams({ a });
  const c = target?.kind === "case" ? caseId(target.id) : null;
  const m = target?.kind === "machine" ? machineKey(target.key) : null;
  if (c) query.set("c", c);
  else if (m) query.set("m", m);
  if (gitlab) query.set("g", "1");
  return `${JOIN_PAGE}#${query.toString()}`;
}

/** The invitation after the first "#", or null when it names no address it can carry. */
export function parseInvitationLink(text: string): Invitation | null {
  const hash = text.indexOf("#");
  if (hash < 0) return null;
  const query = new URLSearchParams(text.slice(hash + 1));
  const address = carriedAddress(query.get("a") ?? "");
  if (address === null) return null;
  const c = caseId(query.get("c"));
  const m = machineKey(query.get("m"));
  const target: InvitationTarget | null = c ? { kind: "case", id: c } : m ? { kind: "machine", key: m } : null;
  return { address, target, gitlab: query.get("g") === "1" };
}

const startsWith = (text: string, prefix: string) => text.slice(0, prefix.length).toLowerCase() === prefix.toLowerCase();

/** An invitation, an invitation link that lost its address, or a plain address. */
export function readJoinText(text: string): JoinText {
  const trimmed = text.trim();
  if (trimmed === "") return { kind: "empty" };
  const invitation = parseInvitationLink(trimmed);
  if (invitation) return { kind: "invitation", invitation };
  if (startsWith(trimmed, JOIN_PAGE) || startsWith(trimmed, DEEP_LINK_PREFIX)) return { kind: "missing" };
  return { kind: "address", address: trimmed };
}
