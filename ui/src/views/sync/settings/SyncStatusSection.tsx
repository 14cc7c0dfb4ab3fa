// The Sync page's first section: a question waiting for an answer, how the
// space's sync stands, automatic sync, and a new sign-in where GitHub no
// longer takes the stored one; without a repository, the GitHub sign-in, or
// in a build without GitHub sign-in the repository's address and a token.
import { useState } from "react";

import { errorText, gitSyncSetAuto, isCredentialError } from "../../../foundation/native";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { isGithubRemote } from "../../../sync/addresses";
import { GITHUB_CLIENT_ID } from "../../../sync/buildSettings";
import { formatAgo } from "../../../foundation/data/conventions/ago";
import { StartedOverChoice } from "../choices/StartedOverChoice";
import { SyncJoinChoice } from "../choices/SyncJoinChoice";
import { GithubSignIn } from "../connect/GithubSignIn";
import { OtherHostConnect } from "../connect/OtherHostConnect";
import {
  AUTO_OFF,
  CONNECT_REPOSITORY,
  laptopName,
  NEEDS_SIGN_IN_AGAIN,
  REPOSITORY_LEAD,
  SETTINGS_NOT_CONNECTED,
  SETTINGS_NOT_CONNECTED_NO_GITHUB,
} from "../syncTexts";
import { otherComputers, useSpaceSync } from "../useSpaceSync";

export function SyncStatusSection({ onChanged, onError }: { onChanged: () => void; onError: (text: string | null) => void }) {
  const { space, team, status, repository } = useSpaceSync();
  const storeError = useSyncStore((s) => s.lastError);
  const joinChoice = useSyncStore((s) => (s.joinChoice?.space === space ? s.joinChoice : null));
  const [saving, setSaving] = useState(false);
  const config = repository?.config ?? null;

  async function setAuto(auto: boolean) {
    setSaving(true);
    onError(null);
    try {
      useSyncStore.getState().setSyncStatus(await gitSyncSetAuto(space, auto));
      onChanged();
    } catch (e) {
      onError(errorText(e));
    } finally {
      setSaving(false);
    }
  }

  const choices = (
    <>
      {joinChoice && <SyncJoinChoice space={space} remote={joinChoice.remote} local={joinChoice.local} computers={otherComputers(repository)} />}
      {config?.reset_by && <StartedOverChoice space={space} computer={laptopName(config.reset_by)} team={team} />}
    </>
  );

  if (repository === null)
    return (
      <div className="settings-section-body sync-status-section">
        {choices}
        {!storeError && <p className="muted">Reading</p>}
      </div>
    );

  if (!config)
    return (
      <div className="settings-section-body sync-status-section">
        {choices}
        {!joinChoice &&
          (GITHUB_CLIENT_ID ? (
            <>
              <p>{SETTINGS_NOT_CONNECTED}</p>
              <GithubSignIn mode="connect" space={space} onDone={onChanged} />
            </>
          ) : (
            <>
              <p>{SETTINGS_NOT_CONNECTED_NO_GITHUB}</p>
              <section className="sync-sub" aria-label={CONNECT_REPOSITORY}>
                <OtherHostConnect space={space} onDone={onChanged} lead={REPOSITORY_LEAD} />
              </section>
            </>
          ))}
      </div>
    );

  const onGithub = isGithubRemote(config.remote);
  const noToken = !repository.has_token;
  const credential = isCredentialError(storeError ?? status?.last_error);
  const auto = status?.auto ?? config.auto ?? true;
  const state = status?.state === "idle" ? "Up to date" : status?.text || "On";
  // Why the last sync failed or never started, until one succeeds; a new
  // GitHub sign-in offered below answers a refused one instead.
  const lastFailure = status?.last_error ?? null;
  const shownFailure =
    lastFailure && !noToken && !(onGithub && GITHUB_CLIENT_ID && isCredentialError(lastFailure)) ? lastFailure : null;
  return (
    <div className="settings-section-body sync-status-section">
      {choices}
      <div className="sync-status-card">
        <div className="sync-status-line">
          <strong>{state}</strong>
          <span className="muted">
            {status?.last_sync_at ? `Last synced ${formatAgo(status.last_sync_at)}` : "Not synced yet"}
            {onGithub ? ", through your GitHub account" : ""}
          </span>
        </div>
        <label className="settings-check">
          <input type="checkbox" checked={auto} disabled={saving} onChange={(e) => void setAuto(e.target.checked)} />
          <span>
            <span className="settings-switch-label">Automatic</span>
            {!auto && <span className="muted">{AUTO_OFF}</span>}
          </span>
        </label>
      </div>
      {noToken && <p className="sync-error-text">{NEEDS_SIGN_IN_AGAIN}</p>}
      {onGithub && GITHUB_CLIENT_ID && (noToken || credential) && (
        <GithubSignIn mode="relink" space={space} onDone={onChanged} />
      )}
      {shownFailure && (
        <p className="sync-error-text" role="alert">
          {shownFailure}
        </p>
      )}
    </div>
  );
}
