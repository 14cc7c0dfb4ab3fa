// Where a walk starts: the node its name means, or why none was taken, with
// the notes that say a closest name was used or that the name is also on
// other machines.
import { describeElsewhere, describeUnresolved, nodeLabel, resolveNodeName, type NamedNode } from "../tools/nodeNames";

export type WalkStart = { ok: true; node: NamedNode; notes: string[] } | { ok: false; error: string };

export async function startOfWalk(space: string, name: string, machine: string | null, allowClosest: boolean): Promise<WalkStart> {
  const resolution = await resolveNodeName(space, name, { equipmentKey: machine, allowClosest });
  const node = resolution.node;
  if (!node) return { ok: false, error: describeUnresolved(resolution) };
  const notes: string[] = [];
  if (resolution.match === "closest") notes.push(`Nothing is named "${name}"; started from the closest name ${nodeLabel(node)}.`);
  const elsewhere = describeElsewhere(resolution);
  if (elsewhere) notes.push(elsewhere);
  return { ok: true, node, notes };
}

/** Notes joined into one, or nothing. */
export const joinedNotes = (notes: readonly (string | null | undefined | false)[]): string | undefined => {
  const kept = notes.filter((n): n is string => typeof n === "string" && n !== "");
  return kept.length > 0 ? kept.join(" ") : undefined;
};
