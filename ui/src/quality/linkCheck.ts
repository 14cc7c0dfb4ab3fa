// The link check: every link Zelt or a document made, judged again by the
// link rules new links follow. A link between two different machines (a
// generation counts as its family) is proposed for removal, unticked; the
// rules retype, reverse or refuse the rest. Applying goes through the link
// correction, which keeps each link as it was in Versions.
import { bridgeDb, inSpace } from "../foundation/data";
import { errorText } from "../foundation/native";
import { correctLink, loadEnds, ruleLink, type LinkEnd } from "../knowledge/links";
import type { Progress } from "./runRetrievalCheck";

export const SHOWN_PROPOSALS = 300;

export interface LinkChange {
  linkId: string;
  sourceId: string;
  targetId: string;
  /** The two ends' titles. */
  from: string;
  to: string;
  /** The stored link type. */
  relation: string;
  /** The new type, or "none" to remove the link. */
  now: string;
  reverse: boolean;
  reason: string;
  /** The rule is sure: the change starts ticked. */
  suggested: boolean;
}

interface Machines {
  /** A machine's key as compared: a generation's family, else itself. */
  compared: (key: string) => string;
  name: (key: string) => string;
}

async function spaceMachines(space: string): Promise<Machines> {
  const rows = await bridgeDb.selectFrom("equipment_registry").select(["equipment_key", "parent_key", "display_name"]).where("org_id", "=", space).execute();
  const parent = new Map<string, string>();
  const names = new Map<string, string>();
  for (const r of rows) {
    if (!r.equipment_key) continue;
    if (r.parent_key) parent.set(r.equipment_key, r.parent_key);
    if (r.display_name?.trim()) names.set(r.equipment_key, r.display_name.trim());
  }
  return { compared: (key) => parent.get(key) ?? key, name: (key) => names.get(key) ?? key };
}

function judged(link: { id: string; link_type: string; description: string | null }, source: LinkEnd, target: LinkEnd, machines: Machines): LinkChange | null {
  const base = { linkId: link.id, sourceId: source.id, targetId: target.id, from: source.title, to: target.title, relation: link.link_type };
  const [a, b] = [source.machine, target.machine];
  if (a !== null && b !== null && machines.compared(a) !== machines.compared(b) && link.link_type !== "supersedes") {
    const [nameA, nameB] = [machines.name(machines.compared(a)), machines.name(machines.compared(b))];
    return { ...base, now: "none", reverse: false, reason: `it links two different machines (${nameA} and ${nameB})`, suggested: false };
  }
  const verdict = ruleLink({ type: link.link_type, rationale: link.description, source, target, inMachine: null });
  switch (verdict.action) {
    case "keep":
      return null;
    case "refuse":
      return { ...base, now: "none", reverse: false, reason: verdict.reason, suggested: verdict.sure };
    default:
      return { ...base, now: verdict.to ?? "none", reverse: verdict.action === "reverse", reason: verdict.reason, suggested: verdict.sure };
  }
}

/** The proposed changes, those the rules are sure of first. */
export async function checkLinks(space: string): Promise<LinkChange[]> {
  const links = await bridgeDb
    .selectFrom("kb_links as l")
    .innerJoin("kb_nodes as n", "n.id", "l.source_node_id")
    .select(["l.id", "l.source_node_id", "l.target_node_id", "l.link_type", "l.description", "l.origin"])
    .where((eb) => inSpace(eb, "n.org_id", space))
    .where((eb) => eb.or([eb("l.origin", "is", null), eb("l.origin", "!=", "user")]))
    .orderBy("l.created_at")
    .orderBy("l.id")
    .execute();
  const ends = await loadEnds(links.flatMap((l) => [l.source_node_id ?? "", l.target_node_id ?? ""]));
  const machines = await spaceMachines(space);
  const changes: LinkChange[] = [];
  for (const l of links) {
    const source = ends.get(l.source_node_id ?? "");
    const target = ends.get(l.target_node_id ?? "");
    if (!source || !target) continue;
    const change = judged({ id: l.id, link_type: l.link_type ?? "", description: l.description ?? null }, source, target, machines);
    if (change) changes.push(change);
  }
  return [...changes.filter((c) => c.suggested), ...changes.filter((c) => !c.suggested)];
}

export interface AppliedLinks {
  changed: number;
  failures: string[];
}

/** Each change by the user, recorded as a rule's: the link as it was stays in Versions. */
export async function applyLinkChanges(space: string, changes: readonly LinkChange[], user: string | null, progress: Progress = () => {}): Promise<AppliedLinks> {
  let changed = 0;
  const failures: string[] = [];
  for (const [i, c] of changes.entries()) {
    progress(`Changing ${i + 1} of ${changes.length}`);
    try {
      const outcome = await correctLink({
        orgId: space,
        linkId: c.linkId,
        who: "user",
        now: c.now,
        reverse: c.reverse,
        sourceId: c.sourceId,
        targetId: c.targetId,
        was: c.relation,
        reason: `link check: ${c.reason}`,
        origin: "rule",
        userId: user,
      });
      if (outcome !== "missing" && outcome !== "unchanged") changed++;
    } catch (e) {
      failures.push(`"${c.from}" ${c.relation} "${c.to}": ${errorText(e)}`);
    }
  }
  return { changed, failures };
}

export const linksChangedText = (n: number): string => `Changed ${n} ${n === 1 ? "link" : "links"}. Each one as it was is in Versions.`;
