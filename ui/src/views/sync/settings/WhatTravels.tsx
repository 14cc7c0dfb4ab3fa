// What goes into the repository besides knowledge, cases, the machine model
// and notes; a change is saved at once with the whole configuration and no token.
import { useState } from "react";

import { errorText, gitSyncUpdate, type GitConfig, type SyncInclude } from "../../../foundation/native";
import { Section } from "../../settings/parts";

const CHOICES: ReadonlyArray<[keyof SyncInclude, string]> = [
  ["documents", "Manual and document files"],
  ["chats", "Chats"],
  ["attachments", "Chat attachments"],
];

export function WhatTravels({
  space,
  config,
  onChanged,
  onError,
}: {
  space: string;
  config: GitConfig;
  onChanged: () => void;
  onError: (text: string | null) => void;
}) {
  const [saving, setSaving] = useState(false);

  async function change(key: keyof SyncInclude, on: boolean) {
    setSaving(true);
    onError(null);
    try {
      await gitSyncUpdate(space, { ...config, include: { ...config.include, [key]: on } }, null);
      onChanged();
    } catch (e) {
      onError(errorText(e));
    } finally {
      setSaving(false);
    }
  }

  return (
    <Section title="What travels" hint="Knowledge, cases, the machine model and notes always do">
      {CHOICES.map(([key, label]) => (
        <label key={key} className="settings-check">
          <input type="checkbox" checked={config.include[key]} disabled={saving} onChange={(e) => void change(key, e.target.checked)} />
          <span>{label}</span>
        </label>
      ))}
    </Section>
  );
}
