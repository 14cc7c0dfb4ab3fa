// What resolving a knowledge-node name answers, how the candidates are
// labelled for the model, and the rule that picks one among same-named nodes
// by the machine in scope. Pure: the database reads are in resolveNodeName.

export interface NamedNode {
  id: string;
  title: string;
  nodeType: string;
  /** The machine's key: its document's, else the node's own, else its tree slot's. */
  machine: string | null;
  /** The machine's display name, when the registry names it. */
  machineName: string | null;
  /** The node's place in its machine's tree ("Vacuum > Turbo pump"), when filed. */
  area: string | null;
  verified: boolean;
  confidence: number;
}

export type NodeMatch = "id" | "title" | "alias" | "closest";

export interface NodeResolution {
  name: string;
  /** The node taken, or null. */
  node: NamedNode | null;
  match: NodeMatch | null;
  /** Same-named nodes in several areas of the machine in scope: the name is ambiguous. */
  meanings: NamedNode[];
  /** Search hits listed when nothing is named so. */
  candidates: NamedNode[];
  /** The same name on other machines than the one in scope. */
  elsewhere: NamedNode[];
}

const MAX_LISTED = 5;

export const unresolved = (name: string, candidates: NamedNode[] = []): NodeResolution => ({
  name,
  node: null,
  match: null,
  meanings: [],
  candidates,
  elsewhere: [],
});

/**
 * Among exact or alias hits (best first): the "mine" group is the hits on the
 * first scope key that has any; without such a key, the hits without a
 * machine when a scope is given and there are such hits, else the first hit's
 * machine. The rest are elsewhere. A mine group over several areas of the
 * machine is several meanings, and no node is taken.
 */
export function decide(
  name: string,
  hits: readonly NamedNode[],
  scopeKeys: readonly string[],
  match: "title" | "alias",
): NodeResolution {
  if (hits.length === 0) return unresolved(name);
  const key = scopeKeys.find((k) => hits.some((h) => h.machine === k));
  let mineMachine: string | null;
  if (key !== undefined) mineMachine = key;
  else if (scopeKeys.length > 0 && hits.some((h) => h.machine === null)) mineMachine = null;
  else mineMachine = hits[0].machine;
  const mine = hits.filter((h) => h.machine === mineMachine);
  const elsewhere = hits.filter((h) => h.machine !== mineMachine).slice(0, MAX_LISTED);

  const byArea = new Map<string, NamedNode>();
  for (const hit of mine) if (hit.area && !byArea.has(hit.area)) byArea.set(hit.area, hit);
  if (byArea.size > 1) {
    return { ...unresolved(name), meanings: [...byArea.values()].slice(0, MAX_LISTED), elsewhere };
  }
  return { name, node: mine[0], match, meanings: [], candidates: [], elsewhere };
}

/** Letters and digits only, compatibility-normalised, lower case. */
export function normalisedName(text: string): string {
  return text.normalize("NFKC").toLowerCase().replace(/[^\p{L}\p{N}]/gu, "");
}

function containsWholeWord(title: string, name: string): boolean {
  const at = title.toLowerCase().indexOf(name.toLowerCase());
  if (at < 0) return false;
  const wordChar = /[\p{L}\p{N}]/u;
  const before = title[at - 1];
  const after = title[at + name.length];
  return (before === undefined || !wordChar.test(before)) && (after === undefined || !wordChar.test(after));
}

/**
 * Search hits, those in scope first. With `allowClosest`, an in-scope hit
 * whose title equals the name once normalised is taken, else the single
 * in-scope title-contains hit that has the name as a whole word.
 */
export function decideAmongSearchHits(
  name: string,
  searchHits: readonly NamedNode[],
  titleHits: readonly NamedNode[],
  scopeKeys: readonly string[],
  allowClosest: boolean,
): NodeResolution {
  const inScope = (n: NamedNode) => scopeKeys.length === 0 || n.machine === null || scopeKeys.includes(n.machine);
  const all = [...searchHits, ...titleHits].filter((n, i, list) => list.findIndex((m) => m.id === n.id) === i);
  const candidates = [...all.filter(inScope), ...all.filter((n) => !inScope(n))].slice(0, MAX_LISTED);
  if (allowClosest) {
    const wanted = normalisedName(name);
    const same = all.find((n) => inScope(n) && wanted !== "" && normalisedName(n.title) === wanted);
    const wholeWord = titleHits.filter((n) => inScope(n) && containsWholeWord(n.title, name));
    const closest = same ?? (wholeWord.length === 1 ? wholeWord[0] : undefined);
    if (closest) return { name, node: closest, match: "closest", meanings: [], candidates, elsewhere: [] };
  }
  return unresolved(name, candidates);
}

/** ‹"Title" (Machine: Area) [id …]›, the parenthesis only with what is known. */
export function nodeLabel(node: NamedNode): string {
  const place = [node.machineName ?? node.machine, node.area].filter((p): p is string => !!p).join(": ");
  return `"${node.title}"${place ? ` (${place})` : ""} [id ${node.id}]`;
}

const labels = (nodes: readonly NamedNode[]) => nodes.map(nodeLabel).join("; ");

/** What to tell the model when no node was taken. */
export function describeUnresolved(resolution: NodeResolution): string {
  const { name, meanings, candidates } = resolution;
  if (meanings.length > 0) {
    return `"${name}" has ${meanings.length} meanings in this knowledge base: ${labels(meanings)}. Ask which one is meant, or call again with its id.`;
  }
  if (candidates.length > 0) {
    return `No node is named ${name}. Closest: ${labels(candidates)}. Call again with one of these titles or ids.`;
  }
  return `No node is named ${name}, and nothing close. Try search_kb with other words.`;
}

/** When a node was taken and the same name is on other machines: which was used, and the others. */
export function describeElsewhere(resolution: NodeResolution): string | null {
  if (!resolution.node || resolution.elsewhere.length === 0) return null;
  return `Used ${nodeLabel(resolution.node)}. The same name is also on other machines: ${labels(resolution.elsewhere)}. Call again with an id to use one of those.`;
}
