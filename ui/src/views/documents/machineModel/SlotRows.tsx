// One slot of the machine model and everything under it: its row (fold arrow,
// title on up to two lines, the verified mark with its word when verified,
// the count of its nodes, edit button), its edit row, its child slots and its
// nodes, indented 12 px a level. The count column holds only counts.
import type { SpineSlot } from "../../../knowledge/spine";
import { TREE_TEXTS } from "../shared/texts";
import type { ModelNode, SlotView } from "./machineTree";
import { INDENT_PX, NodeRows } from "./NodeRows";
import { SlotEditor, type SlotEdit } from "./SlotEditor";

export interface TreeControls {
  slots: readonly SpineSlot[];
  unfolded: ReadonlySet<string>;
  editing: string | null;
  toggle: (slotId: string) => void;
  setEditing: (slotId: string | null) => void;
  verify: (slot: SpineSlot, verified: boolean) => void;
  edit: (edit: SlotEdit) => Promise<boolean>;
  moveNode: (node: ModelNode, slotId: string | null) => void;
}

const CheckIcon = () => (
  <svg width="12" height="12" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.8" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
    <path d="M3 8.5 6.5 12 13 4.5" />
  </svg>
);
const PencilIcon = () => (
  <svg width="12" height="12" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.5" strokeLinecap="round" strokeLinejoin="round" aria-hidden="true">
    <path d="M10.5 2.5 13.5 5.5 5.5 13.5H2.5V10.5z" />
  </svg>
);

export function SlotRows({ view, c }: { view: SlotView; c: TreeControls }) {
  const { slot, depth, children, nodes, count } = view;
  const open = c.unfolded.has(slot.id);
  const verified = slot.coverage === "verified";
  const expected = slot.origin === "prior" && count === 0;
  const label = count > 0 ? String(count) : TREE_TEXTS.noDocs;
  // The whole title, then what the row says of itself, since the title may be cut.
  const tip = [slot.title, expected ? TREE_TEXTS.priorTip : slot.summary].filter(Boolean).join("\n");
  return (
    <>
      <li className="tree-slot" style={{ paddingLeft: depth * INDENT_PX }} data-kind={slot.kind}>
        <div className="tree-row">
          <button type="button" className="tree-fold" aria-expanded={open} aria-label={slot.title} onClick={() => c.toggle(slot.id)}>
            <span className={`fold-arrow${open ? " open" : ""}`} aria-hidden="true">
              ▸
            </span>
            <span className={`tree-slot-title${expected ? " expected" : ""}`} title={tip}>
              {slot.title}
            </span>
          </button>
          {count > 0 ? (
            <button
              type="button"
              className={`tree-check${verified ? " on" : ""}`}
              title={verified ? TREE_TEXTS.verifiedTip : TREE_TEXTS.verifyTip}
              aria-label={verified ? TREE_TEXTS.verifiedTip : TREE_TEXTS.verifyTip}
              aria-pressed={verified}
              onClick={() => c.verify(slot, !verified)}
            >
              <CheckIcon />
              {verified && <span className="tree-check-word">{TREE_TEXTS.verified}</span>}
            </button>
          ) : verified ? (
            <span className="tree-check on">
              <span className="tree-check-word">{TREE_TEXTS.verified}</span>
            </span>
          ) : (
            <span className="tree-check-space" />
          )}
          <span className="tree-count" title={label}>
            {label}
          </span>
          <button
            type="button"
            className="tree-action"
            title={TREE_TEXTS.edit}
            aria-label={TREE_TEXTS.edit}
            aria-pressed={c.editing === slot.id}
            onClick={() => c.setEditing(c.editing === slot.id ? null : slot.id)}
          >
            <PencilIcon />
          </button>
        </div>
        {c.editing === slot.id && <SlotEditor slot={slot} slots={c.slots} onEdit={c.edit} onClose={() => c.setEditing(null)} />}
      </li>
      {open && children.map((child) => <SlotRows key={child.slot.id} view={child} c={c} />)}
      {open && <NodeRows nodes={nodes} depth={depth + 1} slots={c.slots} onMove={c.moveNode} />}
      {open && children.length === 0 && nodes.length === 0 && (
        <li className="tree-empty" style={{ paddingLeft: (depth + 1) * INDENT_PX + 18 }}>
          {TREE_TEXTS.emptySlot}
        </li>
      )}
    </>
  );
}
