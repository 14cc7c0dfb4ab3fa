// The links of one node in both directions, as one list.
import { useQuery } from "@tanstack/react-query";

import { bridgeDb } from "../sql/bridgeDb";

export interface KbLinkItem {
  id: string;
  /** The other end of the link. */
  targetId: string;
  targetTitle: string;
  targetType: string;
  linkType: string;
}

function linksFrom(id: string, direction: "outgoing" | "incoming") {
  const [here, there] =
    direction === "outgoing" ? (["l.source_node_id", "l.target_node_id"] as const) : (["l.target_node_id", "l.source_node_id"] as const);
  return bridgeDb
    .selectFrom("kb_links as l")
    .leftJoin("kb_nodes as n", "n.id", there)
    .select(["l.id", `${there} as other`, "l.link_type", "n.title", "n.node_type"])
    .where(here, "=", id)
    .orderBy("l.created_at")
    .orderBy("l.id")
    .execute();
}

/** Outgoing links, then incoming ones whose other end is not listed yet. */
export async function loadKbLinks(id: string): Promise<KbLinkItem[]> {
  const [outgoing, incoming] = await Promise.all([linksFrom(id, "outgoing"), linksFrom(id, "incoming")]);
  const listed = new Set<string>();
  const items: KbLinkItem[] = [];
  for (const link of outgoing) {
    listed.add(link.other ?? "");
    items.push(itemOf(link));
  }
  for (const link of incoming) {
    if (listed.has(link.other ?? "")) continue;
    listed.add(link.other ?? "");
    items.push(itemOf(link));
  }
  return items;
}

interface LinkRow {
  id: string;
  other: string | null;
  link_type: string | null;
  title: string | null;
  node_type: string | null;
}

function itemOf(link: LinkRow): KbLinkItem {
  return {
    id: link.id,
    targetId: link.other ?? "",
    targetTitle: link.title ?? "Unknown",
    targetType: link.node_type ?? "unknown",
    linkType: link.link_type ?? "",
  };
}

export function useKbLinks(id: string | null | undefined) {
  return useQuery({ queryKey: ["kb-links", id ?? ""], queryFn: () => loadKbLinks(id ?? ""), enabled: Boolean(id) });
}
