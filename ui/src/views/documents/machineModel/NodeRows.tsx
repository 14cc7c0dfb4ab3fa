// The knowledge filed in one place of the machine model: the first 40, then
// all on request; each opens in its tab and can be moved elsewhere.
import { useState } from "react";

import type { SpineSlot } from "../../../knowledge/spine";
import { openNodeTab } from "../shared/documentTabs";
import { TREE_TEXTS } from "../shared/texts";
import { nodeMoveChoices, type ModelNode } from "./machineTree";

export const TREE_NODES_SHOWN = 40;
export const INDENT_PX = 12;

const UNFILED = "__unfiled__";

function NodeRow({ node, depth, slots, onMove }: { node: ModelNode; depth: number; slots: readonly SpineSlot[]; onMove: (node: ModelNode, slotId: string | null) => void }) {
  const [moving, setMoving] = useState(false);
  const choices = moving ? nodeMoveChoices(node, slots) : null;
  const mark = node.verified ? TREE_TEXTS.verified : node.confidence !== null && node.confidence < 0.5 ? TREE_TEXTS.stub : null;
  return (
    <li className="tree-node" style={{ paddingLeft: depth * INDENT_PX + 18 }}>
      <div className="tree-row">
        <button type="button" className="tree-node-title" title={node.title} onClick={() => openNodeTab(node.id, node.title)}>
          <span className="tree-title-lines">{node.title}</span>
        </button>
        {mark && <span className={`tree-mark ${node.verified ? "verified" : "stub"}`}>{mark}</span>}
        <button type="button" className="tree-action" title={TREE_TEXTS.moveNode} aria-label={TREE_TEXTS.moveNode} onClick={() => setMoving(!moving)}>
          ⇄
        </button>
      </div>
      {choices && (
        <select
          className="doc-field tree-choice"
          aria-label={TREE_TEXTS.moveTo}
          autoFocus
          value=""
          onKeyDown={(e) => e.key === "Escape" && setMoving(false)}
          onChange={(e) => {
            const value = e.target.value;
            setMoving(false);
            onMove(node, value === UNFILED ? null : value);
          }}
        >
          <option value="" disabled>
            {TREE_TEXTS.moveTo}
          </option>
          {choices.unfiled && <option value={UNFILED}>{TREE_TEXTS.unfiled}</option>}
          {choices.slots.map((c) => (
            <option key={c.id} value={c.id}>
              {c.label}
            </option>
          ))}
        </select>
      )}
    </li>
  );
}

export function NodeRows({ nodes, depth, slots, onMove }: { nodes: readonly ModelNode[]; depth: number; slots: readonly SpineSlot[]; onMove: (node: ModelNode, slotId: string | null) => void }) {
  const [all, setAll] = useState(false);
  const shown = all ? nodes : nodes.slice(0, TREE_NODES_SHOWN);
  return (
    <>
      {shown.map((n) => (
        <NodeRow key={n.id} node={n} depth={depth} slots={slots} onMove={onMove} />
      ))}
      {nodes.length > TREE_NODES_SHOWN && (
        <li style={{ paddingLeft: depth * INDENT_PX + 18 }}>
          <button type="button" className="link-button tree-more" onClick={() => setAll(!all)}>
            {all ? TREE_TEXTS.showFewer : TREE_TEXTS.showAll(nodes.length)}
          </button>
        </li>
      )}
    </>
  );
}
