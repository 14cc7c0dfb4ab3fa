// This laptop's name, which the other laptops see, and the laptops that sync
// the space.
import { useState } from "react";

import { errorText, syncSetMachineName, type RepositoryStatus, type SyncMachine } from "../../../foundation/native";
import { Section } from "../../settings/parts";
import { formatAgo } from "../../../foundation/data/conventions/ago";
import { Field } from "../parts";
import { laptopName, UNNAMED_LAPTOP } from "../syncTexts";

export const LAPTOP_NAME_MAX = 60;

export function ThisLaptop({
  machine,
  onChanged,
  onError,
}: {
  machine: SyncMachine | undefined;
  onChanged: () => void;
  onError: (text: string | null) => void;
}) {
  const [draft, setDraft] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);

  async function save() {
    if (draft === null) return;
    setSaving(true);
    onError(null);
    try {
      await syncSetMachineName(draft.trim());
      setDraft(null);
      onChanged();
    } catch (e) {
      onError(errorText(e));
    } finally {
      setSaving(false);
    }
  }

  return (
    <Section title="This laptop" hint="Your other laptops see this name">
      {draft === null ? (
        <div className="settings-actions">
          <span className="settings-value">{machine ? laptopName(machine.name) : "Loading"}</span>
          <button className="button" disabled={!machine} onClick={() => setDraft(machine && laptopName(machine.name) !== UNNAMED_LAPTOP ? machine.name : "")}>
            Rename
          </button>
        </div>
      ) : (
        <div className="sync-rename">
          <Field
            label="Laptop name"
            value={draft}
            maxLength={LAPTOP_NAME_MAX}
            autoFocus
            onChange={setDraft}
            onKeyDown={(e) => {
              if (e.key === "Enter") void save();
            }}
          />
          <button className="button primary" disabled={saving || draft.trim() === ""} onClick={() => void save()}>
            Save
          </button>
          <button className="button" disabled={saving} onClick={() => setDraft(null)}>
            Cancel
          </button>
        </div>
      )}
    </Section>
  );
}

export function YourLaptops({ repository }: { repository: RepositoryStatus | null }) {
  const machines = repository?.machines ?? [];
  return (
    <Section title="Your laptops">
      {machines.length === 0 ? (
        <p className="muted">{repository ? "No laptop has synced this space yet." : "Reading"}</p>
      ) : (
        <ul className="sync-laptops">
          {machines.map((m) => (
            <li key={m.id}>
              <span>
                {laptopName(m.name)}
                {m.id === repository?.machine?.id ? " (this one)" : ""}
              </span>
              {m.id !== repository?.machine?.id && m.last_export && <span className="muted">last seen {formatAgo(m.last_export)}</span>}
            </li>
          ))}
        </ul>
      )}
    </Section>
  );
}
