// Before a document is read: what it is and which machine it covers, both
// optional, then the start of its reading. A new machine is registered first.
// Reading waits for a model where this build needs the user's own.
import { useId, useState } from "react";
import { toast } from "sonner";

import { errorText } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { resolveEquipmentIdentity } from "../../../knowledge/machines";
import { extractionManager } from "../../../knowledge/reading/pipeline/extractionManager";
import { ConnectModelNotice } from "../../common/ConnectModelNotice";
import { useModelMissing } from "../../common/ownModelConnection";
import type { DocumentRecord } from "../shared/documentReads";
import { useMachines } from "../shared/queries";
import { SETUP_TEXTS } from "../shared/texts";

const NEW_MACHINE = "__new__";

export function DocumentSetupCard({ doc }: { doc: DocumentRecord }) {
  const space = useSpaceStore((s) => s.orgId);
  const machines = useMachines().data ?? [];
  const [choice, setChoice] = useState(doc.equipmentKey ?? "");
  const [machineName, setMachineName] = useState("");
  const [description, setDescription] = useState("");
  const [busy, setBusy] = useState(false);
  const modelMissing = useModelMissing();
  const ids = useId();

  async function start() {
    if (busy) return;
    const typed = machineName.trim();
    if (choice === NEW_MACHINE && typed === "") return void toast.error(SETUP_TEXTS.unnamed);
    setBusy(true);
    let key: string | null = choice === "" ? null : choice;
    if (choice === NEW_MACHINE) {
      try {
        key = (await resolveEquipmentIdentity({ orgId: space, proposedKey: typed, displayName: typed })).equipmentKey;
      } catch (e) {
        setBusy(false);
        return void toast.error(SETUP_TEXTS.registerFailed(errorText(e)));
      }
    }
    const about = description.trim();
    // The reading runs on after the card gives way to its status.
    extractionManager
      .start({
        documentId: doc.id,
        filePath: doc.filePath,
        fileName: doc.filename || doc.name,
        ...(about ? { description: about } : {}),
        ...(key ? { knownEquipmentKey: key } : {}),
      })
      .catch((e: unknown) => toast.error(SETUP_TEXTS.startFailed(errorText(e))));
    setBusy(false);
  }

  return (
    <section className="setup-card" aria-label={SETUP_TEXTS.title}>
      <h3>{SETUP_TEXTS.title}</h3>
      <p className="setup-body">{SETUP_TEXTS.body}</p>
      <label className="visually-hidden" htmlFor={`${ids}-machine`}>
        {SETUP_TEXTS.machineLabel}
      </label>
      <select id={`${ids}-machine`} className="doc-field" value={choice} onChange={(e) => setChoice(e.target.value)}>
        <option value="">{SETUP_TEXTS.letZelt}</option>
        {machines.map((m) => (
          <option key={m.equipmentKey} value={m.equipmentKey}>
            {m.displayName || m.equipmentKey}
          </option>
        ))}
        <option value={NEW_MACHINE}>{SETUP_TEXTS.newMachine}</option>
      </select>
      {choice === NEW_MACHINE && (
        <div className="setup-new-machine">
          <input
            className="doc-field"
            aria-label={SETUP_TEXTS.namePlaceholder}
            placeholder={SETUP_TEXTS.namePlaceholder}
            value={machineName}
            onChange={(e) => setMachineName(e.target.value)}
          />
          <p className="setup-hint">{SETUP_TEXTS.nameHint}</p>
        </div>
      )}
      <label className="visually-hidden" htmlFor={`${ids}-about`}>
        {SETUP_TEXTS.descriptionLabel}
      </label>
      <textarea
        id={`${ids}-about`}
        className="doc-field"
        rows={2}
        placeholder={SETUP_TEXTS.descriptionPlaceholder}
        value={description}
        onChange={(e) => setDescription(e.target.value)}
      />
      {modelMissing && <ConnectModelNotice />}
      <div className="setup-start">
        <button type="button" className="button primary" disabled={busy || modelMissing} onClick={() => void start()}>
          {busy ? SETUP_TEXTS.starting : SETUP_TEXTS.start}
        </button>
        <span className="setup-privacy">{SETUP_TEXTS.privacy}</span>
      </div>
    </section>
  );
}
