// The machine model in the Knowledge section: the space's first machine's
// anatomy tree with the knowledge filed in it, read again every 10 s, each
// part editable; the biggest gap as the next document to upload (every 15 s),
// and the knowledge not filed anywhere yet.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useMemo, useState } from "react";

import { errorText } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { suggestNextDocuments, type SpineSlot } from "../../../knowledge/spine";
import { MachineModelHeader } from "../../graph/MachineModelHeader";
import { openUploadTab } from "../shared/documentTabs";
import { documentKeys } from "../shared/queries";
import { TREE_TEXTS } from "../shared/texts";
import { buildMachineTree, type ModelNode } from "./machineTree";
import { applyModelOp, markSlotVerified, moveNode } from "./modelEdits";
import { readMachineModel } from "./modelReads";
import { NodeRows } from "./NodeRows";
import { SlotRows, type TreeControls } from "./SlotRows";
import type { SlotEdit } from "./SlotEditor";

export const MODEL_REFRESH_MS = 10_000;
export const SUGGESTIONS_REFRESH_MS = 15_000;

function Body() {
  const space = useSpaceStore((s) => s.orgId);
  const client = useQueryClient();
  const model = useQuery({
    queryKey: documentKeys.machineModel(space),
    queryFn: () => readMachineModel(space),
    enabled: space !== "",
    refetchInterval: MODEL_REFRESH_MS,
  });
  const key = model.data?.machine?.equipmentKey ?? "";
  const suggestions = useQuery({
    queryKey: documentKeys.suggestions(space, key),
    queryFn: () => suggestNextDocuments(space, key),
    enabled: key !== "",
    refetchInterval: SUGGESTIONS_REFRESH_MS,
  });
  const [unfolded, setUnfolded] = useState<ReadonlySet<string>>(new Set());
  const [editing, setEditing] = useState<string | null>(null);
  const [unfiledOpen, setUnfiledOpen] = useState(false);
  const slots = model.data?.slots;
  const nodes = model.data?.nodes;
  const tree = useMemo(() => buildMachineTree(slots ?? [], nodes ?? []), [slots, nodes]);

  const reread = useCallback(
    () => Promise.all([documentKeys.machineModel(space), ["ontology", "suggestions"], ["kb-nodes"]].map((queryKey) => client.invalidateQueries({ queryKey }))),
    [client, space],
  );
  const toggle = useCallback(
    (id: string) =>
      setUnfolded((now) => {
        const next = new Set(now);
        if (!next.delete(id)) next.add(id);
        return next;
      }),
    [],
  );

  if (model.isPending)
    return (
      <div className="machine-tree" aria-busy="true">
        <div className="placeholder-bar" />
        <div className="placeholder-bar short" />
      </div>
    );
  if (model.isError && !model.data) return <p className="sidebar-note failed">{TREE_TEXTS.failed(errorText(model.error))}</p>;
  if (!model.data?.machine) return <p className="sidebar-note">{TREE_TEXTS.nothing}</p>;
  if (model.data.slots.length === 0) return <p className="sidebar-note">{TREE_TEXTS.noSlots}</p>;
  const machine = { space, equipmentKey: key };

  const controls: TreeControls = {
    slots: model.data.slots,
    unfolded,
    editing,
    toggle,
    setEditing,
    verify: (slot: SpineSlot, verified: boolean) => void markSlotVerified(machine, slot.id, slot.title, verified).then(reread),
    edit: async (edit: SlotEdit) => {
      const applied = await applyModelOp(machine, edit.op, edit.success);
      if (applied) {
        if (edit.unfold) setUnfolded((now) => new Set(now).add(edit.unfold!));
        setEditing(null);
      }
      await reread();
      return applied;
    },
    moveNode: (node: ModelNode, slotId: string | null) => void moveNode(space, node.id, slotId).then(reread),
  };
  const gap = suggestions.data?.[0];

  return (
    <div className="machine-tree">
      <p className="machine-tree-machine" title={model.data.machine.displayName || key}>
        {model.data.machine.displayName || key}
      </p>
      <ul className="tree-rows" role="tree">
        {tree.roots.map((root) => (
          <SlotRows key={root.slot.id} view={root} c={controls} />
        ))}
        {tree.unfiled.length > 0 && (
          <>
            <li className="tree-slot unfiled">
              <div className="tree-row">
                <button type="button" className="tree-fold" aria-expanded={unfiledOpen} onClick={() => setUnfiledOpen(!unfiledOpen)}>
                  <span className={`fold-arrow${unfiledOpen ? " open" : ""}`} aria-hidden="true">
                    ▸
                  </span>
                  <span className="tree-slot-title">{TREE_TEXTS.unfiled}</span>
                </button>
                <span className="tree-count">{tree.unfiled.length}</span>
              </div>
            </li>
            {unfiledOpen && <NodeRows nodes={tree.unfiled} depth={1} slots={model.data.slots} onMove={controls.moveNode} />}
          </>
        )}
      </ul>
      {gap && (
        <button type="button" className="gap-button" onClick={openUploadTab}>
          {TREE_TEXTS.gap(gap.domainTitle, gap.suggestion)}
        </button>
      )}
    </div>
  );
}

export function MachineModelTree() {
  return (
    <section className="machine-model" aria-label="Machine model">
      <MachineModelHeader />
      <Body />
    </section>
  );
}
