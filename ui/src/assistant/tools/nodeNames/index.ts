// The node-name resolver, its database half loaded on first use.
import type { ResolveNodeOptions } from "./resolveNodeName";
import type { NodeResolution } from "./nodeResolution";

export {
  decide,
  decideAmongSearchHits,
  describeElsewhere,
  describeUnresolved,
  nodeLabel,
  normalisedName,
  type NamedNode,
  type NodeMatch,
  type NodeResolution,
} from "./nodeResolution";
export type { ResolveNodeOptions } from "./resolveNodeName";

export async function resolveNodeName(orgId: string, name: string, options?: ResolveNodeOptions): Promise<NodeResolution> {
  const resolver = await import("./resolveNodeName");
  return resolver.resolveNodeName(orgId, name, options);
}
