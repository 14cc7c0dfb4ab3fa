// The sync chip's panel: the state of the current space's sync and "Sync now",
// a new sign-in where the stored one stopped working, the questions to
// answer, the things to decide, the computers, how others join, and the
// recent runs. It reads again whenever the last sync or the number to decide
// changes.
import { useEffect, useRef, useState } from "react";

import { invalidateEverything } from "../../../foundation/data";
import { gitSyncStatusNow, isCredentialError } from "../../../foundation/native";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { isGithubRemote, remoteKind, shortRemote } from "../../../sync/addresses";
import { GITHUB_CLIENT_ID } from "../../../sync/buildSettings";
import { formatAgo } from "../../../foundation/data/conventions/ago";
import { ConflictCard } from "../cards/ConflictCard";
import { DuplicateReadCard } from "../cards/DuplicateReadCard";
import { StartedOverChoice } from "../choices/StartedOverChoice";
import { SyncJoinChoice } from "../choices/SyncJoinChoice";
import { GithubSignIn } from "../connect/GithubSignIn";
import { GitlabConnect } from "../connect/GitlabConnect";
import { SyncHistoryRow } from "../history/SyncHistoryRow";
import { CopyButton, ErrorLine, PanelSection } from "../parts";
import { rereadSpace, useConflicts, useDuplicates, useSyncHistory } from "../reads";
import {
  FIX_HTTP,
  FIX_PERSONAL,
  FIX_TEAM,
  JOIN_HINT,
  laptopName,
  NOT_SYNCING_HTTP,
  NOT_SYNCING_SHARE,
  OTHER_SPACE_NOTE,
} from "../syncTexts";
import { computerName, needsAttention, otherComputers, useSpaceSync } from "../useSpaceSync";
import { NotConnected } from "./NotConnected";

/** The history rows read for the panel, of which the sync runs are shown. */
const HISTORY_READ = 30;
const RUNS_SHOWN = 6;

export function SyncPanel({ onClose }: { onClose: () => void }) {
  const { space, team, status, repository } = useSpaceSync();
  const storeError = useSyncStore((s) => s.lastError);
  const running = useSyncStore((s) => s.running);
  const runningHere = useSyncStore((s) => s.running && s.runningSpace === space);
  const joinChoice = useSyncStore((s) => (s.joinChoice?.space === space ? s.joinChoice : null));
  const otherNeedsYou = useSyncStore((s) => Object.values(s.statuses).some((o) => o.space_id !== space && needsAttention(o)));
  const [later, setLater] = useState<ReadonlySet<string>>(new Set());

  const history = useSyncHistory(space, HISTORY_READ);
  const conflicts = useConflicts(space);
  const duplicates = useDuplicates(space);

  const trigger = `${status?.last_sync_at ?? ""}|${status?.to_decide ?? 0}`;
  const opened = useRef(false);
  useEffect(() => {
    void useSyncStore.getState().refresh(space);
    // The queries read on opening by themselves; later changes read them again.
    if (opened.current) void rereadSpace(space);
    opened.current = true;
  }, [space, trigger]);

  const config = repository?.config ?? null;
  const error = storeError ?? status?.last_error ?? null;
  const credential = isCredentialError(error);
  const relinkGithub = !!config && credential && !!GITHUB_CLIENT_ID && isGithubRemote(config.remote);
  const relinkGitlab = !!config && credential && !relinkGithub && config.host_kind === "gitlab";
  const kind = config ? remoteKind(config.remote, config.host_kind) : null;

  function afterRelink() {
    useSyncStore.getState().setLastError(space, null);
    void useSyncStore.getState().syncNow(space);
  }
  async function afterDecision(changedRecords: boolean) {
    if (changedRecords) await invalidateEverything();
    await rereadSpace(space);
    gitSyncStatusNow(space).then(
      (s) => useSyncStore.getState().setSyncStatus(s),
      () => {},
    );
  }

  const stateText =
    status?.state === "idle" ? "Up to date" : status?.state === "syncing" || runningHere ? "Syncing" : status?.text || "Sync is on";
  const auto = status?.auto ?? config?.auto ?? true;
  const runs = (history.data ?? []).filter((r) => r.kind === "sync").slice(0, RUNS_SHOWN);
  const groups = (duplicates.data ?? []).filter((g) => !later.has(g.file_hash));
  const openConflicts = conflicts.data ?? [];

  return (
    <div className="sync-panel" role="dialog" aria-label="Sync">
      <header className="sync-panel-head">
        <h2>Sync</h2>
        <button
          className="sync-link"
          onClick={() => {
            useSettingsStore.getState().openSettings("sync");
            onClose();
          }}
        >
          Settings
        </button>
      </header>

      {otherNeedsYou && (
        <PanelSection>
          <p className="sync-note">{OTHER_SPACE_NOTE}</p>
        </PanelSection>
      )}

      {(error || relinkGithub || relinkGitlab) && (
        <PanelSection>
          {relinkGithub ? (
            <GithubSignIn mode="relink" space={space} onDone={afterRelink} />
          ) : relinkGitlab ? (
            <GitlabConnect mode="relink" space={space} remote={config?.remote} onDone={afterRelink} />
          ) : (
            <ErrorLine text={error} />
          )}
        </PanelSection>
      )}

      {joinChoice && (
        <PanelSection>
          <SyncJoinChoice space={space} remote={joinChoice.remote} local={joinChoice.local} computers={otherComputers(repository)} />
        </PanelSection>
      )}
      {config?.reset_by && (
        <PanelSection>
          <StartedOverChoice space={space} computer={laptopName(config.reset_by)} team={team} />
        </PanelSection>
      )}

      {repository === null && !error && (
        <PanelSection>
          <p className="muted">Reading</p>
        </PanelSection>
      )}
      {repository !== null && !config && !joinChoice && <NotConnected space={space} team={team} onClose={onClose} />}

      {config && (
        <PanelSection className="sync-state">
          <div>
            <div className={needsAttention(status) ? "sync-state-line warn" : "sync-state-line"}>{stateText}</div>
            <div className="muted">
              {status?.last_sync_at ? `Last synced ${formatAgo(status.last_sync_at)}` : "Not synced yet"}
              {auto ? "" : ", automatic sync is off"}
            </div>
          </div>
          <button className="button primary" disabled={running} onClick={() => void useSyncStore.getState().syncNow(space)}>
            {runningHere ? "Syncing" : "Sync now"}
          </button>
        </PanelSection>
      )}

      {(groups.length > 0 || openConflicts.length > 0) && (
        <PanelSection title="To decide">
          <div className="sync-cards">
            {groups.map((g) => (
              <DuplicateReadCard
                key={g.file_hash}
                space={space}
                group={g}
                onMerged={() => void afterDecision(true)}
                onLater={() => setLater(new Set([...later, g.file_hash]))}
              />
            ))}
            {openConflicts.map((c) => (
              <ConflictCard
                key={c.id}
                conflict={c}
                computer={computerName(repository, c.remote_machine, "")}
                onSettled={(action) => void afterDecision(action === "restore")}
              />
            ))}
          </div>
        </PanelSection>
      )}

      {config && (repository?.machines.length ?? 0) > 0 && (
        <PanelSection title={team ? "Computers in this space" : "Your laptops"}>
          <ul className="sync-computers">
            {repository?.machines.map((m) => (
              <li key={m.id}>
                <span>{laptopName(m.name)}</span>
                <span className="muted">
                  {m.id === repository.machine?.id ? "this one" : m.last_export ? `last seen ${formatAgo(m.last_export)}` : ""}
                </span>
              </li>
            ))}
          </ul>
        </PanelSection>
      )}

      {config && kind !== "https" && (
        <PanelSection title={team ? "Joining this space" : "Not syncing"}>
          <p>{kind === "http" ? NOT_SYNCING_HTTP : NOT_SYNCING_SHARE}</p>
          <p className="muted">{kind === "http" ? FIX_HTTP : team ? FIX_TEAM : FIX_PERSONAL}</p>
        </PanelSection>
      )}
      {config && team && kind === "https" && (
        <PanelSection title="Joining this space">
          <div className="sync-address">
            <code>{shortRemote(config.remote)}</code>
            <CopyButton text={config.remote} label="Copy address" />
          </div>
          <p className="muted">{JOIN_HINT}</p>
        </PanelSection>
      )}

      {config && (
        <PanelSection title="Recent">
          {runs.length > 0 ? (
            <ul className="sync-runs">
              {runs.map((r) => (
                <SyncHistoryRow key={r.id} space={space} row={r} />
              ))}
            </ul>
          ) : (
            <p className="muted">{history.isLoading ? "Reading" : "Nothing has synced yet."}</p>
          )}
        </PanelSection>
      )}
    </div>
  );
}
