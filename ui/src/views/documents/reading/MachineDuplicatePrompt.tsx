// A document whose machine may be one already registered under a slightly
// different name: the user says whether the two are one machine.
import { useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { toast } from "sonner";

import { errorText } from "../../../foundation/native";
import { confirmEquipmentMerge, dismissEquipmentDuplicate, type RegisteredMachine } from "../../../knowledge/machines";
import { READING_TEXTS } from "../shared/texts";

export function MachineDuplicatePrompt({ space, machine, other }: { space: string; machine: RegisteredMachine; other: { key: string; name: string } }) {
  const client = useQueryClient();
  const [gone, setGone] = useState(false);
  const [busy, setBusy] = useState(false);
  if (gone) return null;

  async function settle(same: boolean) {
    setBusy(true);
    try {
      if (same) await confirmEquipmentMerge({ orgId: space, duplicateKey: machine.equipmentKey, canonicalKey: other.key });
      else await dismissEquipmentDuplicate(space, machine.equipmentKey);
      setGone(true);
      if (same) toast.success(READING_TEXTS.linked(other.name));
      await Promise.all([["ontology"], ["kb-documents"], ["system-indexes"]].map((queryKey) => client.invalidateQueries({ queryKey })));
    } catch (e) {
      toast.error(READING_TEXTS.registryFailed(errorText(e)));
    } finally {
      setBusy(false);
    }
  }

  return (
    <div className="duplicate-prompt" role="group" aria-label={READING_TEXTS.duplicate(other.name)}>
      <p>{READING_TEXTS.duplicate(other.name)}</p>
      <div className="card-actions">
        <button type="button" className="button primary" disabled={busy} onClick={() => void settle(true)}>
          {READING_TEXTS.sameMachine}
        </button>
        <button type="button" className="button" disabled={busy} onClick={() => void settle(false)}>
          {READING_TEXTS.different}
        </button>
      </div>
    </div>
  );
}
