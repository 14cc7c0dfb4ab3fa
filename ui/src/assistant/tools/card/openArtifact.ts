// What a click on a tool message's chip opens: each kind of artifact as its tab.
import { useTabStore } from "../../../foundation/stores/tabStore";
import { requestIndexFocus } from "../../../knowledge/index/indexFocus";
import { openWorkspaceTab } from "../../../markdown/links/openWorkspaceTab";
import type { ToolArtifact } from "../types";

export function openArtifact(artifact: ToolArtifact): void {
  const { openTab } = useTabStore.getState();
  const id = artifact.id?.trim();
  switch (artifact.kind) {
    case "workspace_file": {
      const path = artifact.path?.trim();
      if (path) openWorkspaceTab(path);
      return;
    }
    case "kb_node":
      if (id) openTab({ id: `kb-node-${id}`, type: "kb-node", entityId: id, title: artifact.label });
      return;
    case "kb_document":
      if (id) openTab({ id: `doc-${id}`, type: "kb-document", entityId: id, title: artifact.label });
      return;
    case "case":
      if (id) openTab({ id: `investigation-${id}`, type: "investigation", entityId: id, title: artifact.label });
      return;
    case "system_index":
      openTab({ id: "system-index", type: "system-index", title: "System Index" });
      if (id) requestIndexFocus(id);
      return;
    case "figure":
      return;
  }
}
