// A knowledge node's tab: what it says and where it came from, where it is
// filed in the machine model, its links, and editing, moving, earlier
// versions, deleting it, and finding it in the graph.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";

import { isPersonalSpace, queryKeys, refreshGraph, useDeleteKbNode, useKbNode, type KbNodeRow } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { useGraphStore } from "../../../foundation/stores/graphStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useTabStore, type Tab } from "../../../foundation/stores/tabStore";
import { ConfirmButton } from "../../common/ConfirmButton";
import { ConfidenceBadge } from "../../documents/shared/ConfidenceBadge";
import { openGraphTab } from "../../../graph/graphTabs";
import { VersionsButton } from "../../versions";
import { FilingLine } from "./FilingLine";
import { NodeContent } from "./NodeContent";
import { NodeEditor } from "./NodeEditor";
import { NodeHeader } from "./NodeHeader";
import { NODE_TEXTS as T } from "./nodeTexts";
import { RelatedNodes } from "./RelatedNodes";
import { SourceDocumentViewer } from "./SourceDocumentViewer";
import "./node.css";

/** A row without a space belongs to the personal space. */
export const nodeInSpace = (node: Pick<KbNodeRow, "org_id">, space: string): boolean =>
  node.org_id === space || (node.org_id === null && isPersonalSpace(space));

function Loading() {
  return (
    <div className="node-view" aria-busy="true">
      <div className="placeholder-bar title" />
      <div className="placeholder-bar short" />
      <div className="placeholder-bar wide" />
      <div className="placeholder-block" />
    </div>
  );
}

function Missing({ text }: { text: string }) {
  return (
    <div className="node-view">
      <p className="node-kicker">{T.heading}</p>
      <p className="muted">{text}</p>
    </div>
  );
}

/** Loads the graph, selects the node and shows the graph's tab. */
async function viewInGraph(nodeId: string): Promise<void> {
  const graph = useGraphStore.getState();
  graph.selectNode(nodeId);
  openGraphTab();
  await graph.loadGraph();
}

function NodeBody({ tab, node, space }: { tab: Tab; node: KbNodeRow; space: string }) {
  const [editing, setEditing] = useState(false);
  const client = useQueryClient();
  const remove = useDeleteKbNode();

  async function deleteNode() {
    try {
      await remove.mutateAsync(node.id);
      useTabStore.getState().closeTab(tab.id);
    } catch (e) {
      toast.error(T.deleteFailed(errorText(e)));
    }
  }

  const refresh = () => {
    void client.invalidateQueries({ queryKey: queryKeys.kbNodes.all });
    refreshGraph();
  };

  const page = typeof node.source_page_start === "number" ? node.source_page_start : null;
  return (
    <div className="node-view">
      <NodeHeader node={node} editing={editing} />
      {!editing && <FilingLine space={space} node={node} />}
      {editing ? (
        <NodeEditor space={space} node={node} onDone={() => setEditing(false)} />
      ) : (
        <>
          <div className="node-actions">
            <button type="button" className="button" onClick={() => setEditing(true)}>
              {T.edit}
            </button>
            <VersionsButton
              target={{ kind: "record", table: "kb_nodes", record_id: node.id }}
              title={node.title ?? T.heading}
              field="content"
              currentText={node.content ?? ""}
              onRestored={refresh}
            />
            <button type="button" className="button" onClick={() => void viewInGraph(node.id)}>
              {T.viewInGraph}
            </button>
            <ConfirmButton className="button danger-outline" question={T.deleteQuestion(node.title ?? "")} team onConfirm={deleteNode} disabled={remove.isPending}>
              {T.delete}
            </ConfirmButton>
          </div>
          <p className="node-confidence">
            <span>{T.confidence}</span> <ConfidenceBadge confidence={node.confidence} />
          </p>
          <NodeContent node={node} />
          {node.document_id && <SourceDocumentViewer documentId={node.document_id} section={node.source_section ?? null} page={page} />}
          <RelatedNodes nodeId={node.id} />
        </>
      )}
    </div>
  );
}

export function KnowledgeNodeView({ tab }: { tab: Tab }) {
  const space = useSpaceStore((s) => s.orgId);
  const node = useKbNode(tab.entityId);
  if (!tab.entityId) return <Missing text={T.notFound} />;
  if (node.isPending) return <Loading />;
  if (node.isError) return <Missing text={errorText(node.error)} />;
  if (!node.data) return <Missing text={T.notFound} />;
  if (!nodeInSpace(node.data, space)) return <Missing text={T.otherSpace} />;
  return <NodeBody tab={tab} node={node.data} space={space} />;
}
