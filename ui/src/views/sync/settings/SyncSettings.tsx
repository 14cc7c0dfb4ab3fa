// The Sync page of the settings: the space's sync and automatic sync, this
// laptop's name, the laptops, what travels, the history, and under Advanced
// starting over, the repository connection and bundles (a build without
// GitHub sign-in offers the connection first, not under Advanced). It reads this
// laptop, the history and the repository status on opening and after every
// change; failures show in red at the top.
import { useCallback, useEffect, useState } from "react";

import { queryClient } from "../../../foundation/data";
import { errorText, isCredentialError } from "../../../foundation/native";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { GITHUB_CLIENT_ID } from "../../../sync/buildSettings";
import { PageHead, Section } from "../../settings/parts";
import { useSpaceRole } from "../../spaces/shared/spaceEntries";
import { formatDateTime } from "../../../foundation/data/conventions/ago";
import { OtherHostConnect } from "../connect/OtherHostConnect";
import { ErrorLine } from "../parts";
import { syncKeys, useSyncHistory, useThisMachine } from "../reads";
import { SYNC_HINT_CONNECTED, SYNC_HINT_NOT_CONNECTED, TEAM_SETTINGS_NOTE } from "../syncTexts";
import { useSpaceSync } from "../useSpaceSync";
import { Bundles } from "./Bundles";
import { ConnectionEditor } from "./ConnectionEditor";
import { historyText } from "./historyText";
import { ThisLaptop, YourLaptops } from "./LaptopSections";
import { StartOver } from "./StartOver";
import { SyncStatusSection } from "./SyncStatusSection";
import { WhatTravels } from "./WhatTravels";
import "../sync.css";

const HISTORY_SHOWN = 10;

export function SyncSettings() {
  const { space, team, status, repository } = useSpaceSync();
  const role = useSpaceRole(space);
  const machine = useThisMachine();
  const history = useSyncHistory(space, HISTORY_SHOWN);
  const [error, setError] = useState<string | null>(null);
  const [advanced, setAdvanced] = useState(false);

  const reread = useCallback(() => {
    void useSyncStore.getState().refresh(space);
    void queryClient.invalidateQueries({ queryKey: syncKeys.machine() });
    void queryClient.invalidateQueries({ queryKey: ["sync-history", space] });
  }, [space]);
  useEffect(() => {
    void useSyncStore.getState().refresh(space);
  }, [space]);

  const config = repository?.config ?? null;
  const storeError = useSyncStore((s) => s.lastError);
  const readError = machine.error ?? history.error;
  // A refused sign-in is answered by the sign-in offered below, not by its raw
  // text; the status's own failure is shown with the status, once.
  const storeShown = isCredentialError(storeError) || (config && storeError === status?.last_error) ? null : storeError;
  const shownError = error ?? (readError ? errorText(readError) : null) ?? storeShown;
  return (
    <div className="sync-page">
      <PageHead title="Sync" hint={config ? SYNC_HINT_CONNECTED : SYNC_HINT_NOT_CONNECTED} />
      {team && <p className="sync-team-note">{TEAM_SETTINGS_NOTE}</p>}
      <div className="sync-page-error">
        <ErrorLine text={shownError} />
      </div>
      <SyncStatusSection onChanged={reread} onError={setError} />

      <ThisLaptop machine={machine.data} onChanged={reread} onError={setError} />
      <YourLaptops repository={repository} />
      {config && <WhatTravels space={space} config={config} onChanged={reread} onError={setError} />}

      <Section title="Recent">
        {(history.data ?? []).length === 0 ? (
          <p className="muted">{history.isLoading ? "Reading" : "Nothing has synced yet."}</p>
        ) : (
          <ul className="sync-history">
            {(history.data ?? []).map((row) => (
              <li key={row.id}>
                <span>{historyText(row)}</span>
                <span className="muted">{formatDateTime(row.created_at)}</span>
              </li>
            ))}
          </ul>
        )}
      </Section>

      <section className="settings-section" aria-label="Advanced">
        <div className="sync-advanced-head">
          <div>
            <h3>Advanced</h3>
            <p className="settings-hint muted">The repository, other hosts, bundles</p>
          </div>
          <button className="button" aria-expanded={advanced} onClick={() => setAdvanced(!advanced)}>
            {advanced ? "Hide" : "Show"}
          </button>
        </div>
        {advanced && (
          <div className="settings-section-body">
            {config && <StartOver space={space} team={team} owner={role === "owner"} onChanged={reread} />}
            {config ? (
              <ConnectionEditor
                key={`${space}:${config.remote}`}
                space={space}
                config={config}
                machineName={repository?.machine?.name}
                onChanged={reread}
              />
            ) : GITHUB_CLIENT_ID ? (
              <section className="sync-sub" aria-label="Somewhere else">
                <h4>Somewhere else</h4>
                <OtherHostConnect space={space} onDone={reread} />
              </section>
            ) : null /* without GitHub sign-in the page already leads with this form */}
            <Bundles space={space} onChanged={reread} />
          </div>
        )}
      </section>
    </div>
  );
}
