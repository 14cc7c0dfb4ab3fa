// The node's place in the machine model, and moving it: a choice of every
// other slot by path (and "Unfiled" when filed). A move is the user's, so
// later filing leaves it where it was put.
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";

import { queryKeys, refreshGraph, type KbNodeRow } from "../../../foundation/data";
import { errorText } from "../../../foundation/native";
import { setNodeSlot } from "../../../knowledge/spine";
import { useNodeFiling } from "./nodeFiling";
import { NODE_TEXTS as T } from "./nodeTexts";

const UNFILED = "";
const TO_UNFILED = ":unfiled";

export function FilingLine({ space, node }: { space: string; node: KbNodeRow }) {
  const filing = useNodeFiling(space, node).data;
  const client = useQueryClient();
  const [choosing, setChoosing] = useState(false);
  const [moving, setMoving] = useState(false);
  const select = useRef<HTMLSelectElement>(null);

  useEffect(() => {
    if (choosing) select.current?.focus();
  }, [choosing]);

  if (!filing) return null;
  const filed = filing.path !== null;

  async function moveTo(slotId: string | null) {
    setMoving(true);
    try {
      await setNodeSlot({ orgId: space, nodeId: node.id, slotId, by: "user" });
      await client.invalidateQueries({ queryKey: queryKeys.kbNodes.all });
      refreshGraph();
      toast.success(slotId === null ? T.movedToUnfiled : T.moved);
      setChoosing(false);
    } catch (e) {
      toast.error(T.moveFailed(errorText(e)));
    } finally {
      setMoving(false);
    }
  }

  return (
    <div className="node-filing">
      <span className={`node-filing-path${filed ? "" : " unfiled"}`}>{filed ? filing.path || T.filed : T.unfiled}</span>
      {choosing ? (
        <span className="node-filing-choice" onKeyDown={(e) => e.key === "Escape" && (e.stopPropagation(), setChoosing(false))}>
          <select
            ref={select}
            aria-label={T.moveTo}
            value=""
            disabled={moving}
            onChange={(e) => {
              const value = e.target.value;
              if (value === UNFILED) return;
              void moveTo(value === TO_UNFILED ? null : value);
            }}
          >
            <option value={UNFILED}>{T.moveTo}</option>
            {filed && <option value={TO_UNFILED}>{T.unfiled}</option>}
            {filing.choices.map((c) => (
              <option key={c.id} value={c.id}>
                {c.path}
              </option>
            ))}
          </select>
          <button type="button" className="node-link-button" onClick={() => setChoosing(false)}>
            {T.cancel}
          </button>
        </span>
      ) : (
        <button type="button" className="node-link-button" onClick={() => setChoosing(true)}>
          {T.move}
        </button>
      )}
    </div>
  );
}
