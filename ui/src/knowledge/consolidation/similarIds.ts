// The neighbours the native similarity search finds for a node.
import { similarNodes } from "../../foundation/native";
import { textOf } from "../text";

/** The ids `similar_nodes` answers; a failing call adds nothing. */
export async function similarIds(nodeId: string, limit: number, minScore: number): Promise<string[]> {
  try {
    const found = await similarNodes(nodeId, limit, minScore);
    return Array.isArray(found) ? found.map((n) => textOf((n as { id?: unknown })?.id)).filter((id) => id !== "") : [];
  } catch (e) {
    console.warn("[consolidation] similar nodes failed", e);
    return [];
  }
}
