// The repository a space is connected to: its address with a button that
// opens it, a new GitHub sign-in, the fields of the connection with a token
// that replaces the stored one only when typed, and turning sync off. An
// author left empty is filled as connecting fills it (git refuses a blank
// one); the fields say so, and show what was used once saved.
import { useState } from "react";

import { errorText, gitSyncDisconnect, gitSyncStatusNow, gitSyncUpdate, openAddress, type GitConfig } from "../../../foundation/native";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { isGithubRemote, repositoryWebPage, shortRemote } from "../../../sync/addresses";
import { GITHUB_CLIENT_ID } from "../../../sync/buildSettings";
import { ConfirmButton } from "../../common/ConfirmButton";
import { GithubSignIn } from "../connect/GithubSignIn";
import { ErrorLine, Field, SecretField } from "../parts";
import { AUTHOR_EMAIL_FILL, authorNameFill, TURN_OFF_QUESTION } from "../syncTexts";

export function ConnectionEditor({
  space,
  config,
  machineName,
  onChanged,
}: {
  space: string;
  config: GitConfig;
  machineName?: string;
  onChanged: () => void;
}) {
  const [remote, setRemote] = useState(config.remote);
  const [branch, setBranch] = useState(config.branch);
  const [username, setUsername] = useState(config.username);
  const [token, setToken] = useState("");
  const [authorName, setAuthorName] = useState(config.author_name);
  const [authorEmail, setAuthorEmail] = useState(config.author_email);
  const [relinking, setRelinking] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [saved, setSaved] = useState(false);

  const onGithub = isGithubRemote(config.remote);
  const page = repositoryWebPage(config.remote);
  const webAddress = /^https?:\/\//i.test(remote.trim());

  async function save() {
    const typed = token.trim();
    setToken("");
    setBusy(true);
    setError(null);
    setSaved(false);
    try {
      const next: GitConfig = {
        ...config,
        remote: remote.trim(),
        branch: branch.trim() || "main",
        username: username.trim(),
        author_name: authorName.trim(),
        author_email: authorEmail.trim(),
      };
      const reply = await gitSyncUpdate(space, next, typed || null);
      if (reply.config) {
        setAuthorName(reply.config.author_name);
        setAuthorEmail(reply.config.author_email);
      }
      setSaved(true);
      onChanged();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  }

  async function turnOff() {
    setBusy(true);
    setError(null);
    try {
      await gitSyncDisconnect(space);
      useSyncStore.getState().setSyncStatus(await gitSyncStatusNow(space));
      onChanged();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  }

  return (
    <section className="sync-sub" aria-label="Repository">
      <h4>Repository</h4>
      <div className="sync-address">
        <code>{shortRemote(config.remote)}</code>
        {page && (
          <button className="button" onClick={() => openAddress(page).catch((e) => setError(errorText(e)))}>
            Open on {onGithub ? "GitHub" : "the web"}
          </button>
        )}
      </div>
      {onGithub && GITHUB_CLIENT_ID && !relinking && (
        <button className="sync-link" onClick={() => setRelinking(true)}>
          Sign in to GitHub again
        </button>
      )}
      {relinking && (
        <GithubSignIn
          mode="relink"
          space={space}
          onDone={() => {
            setRelinking(false);
            onChanged();
          }}
        />
      )}
      <Field label="Repository" value={remote} onChange={setRemote} />
      <div className="sync-field-row">
        <Field label="Branch" value={branch} onChange={setBranch} />
        {webAddress && <Field label="User name" value={username} onChange={setUsername} />}
      </div>
      {webAddress && <SecretField label="Replace the token" value={token} placeholder="Leave empty to keep it" onChange={setToken} />}
      <div className="sync-field-row">
        <Field
          label="Author name"
          value={authorName}
          onChange={setAuthorName}
          hint={authorName.trim() === "" ? authorNameFill(machineName) : undefined}
        />
        <Field
          label="Author email"
          value={authorEmail}
          onChange={setAuthorEmail}
          hint={authorEmail.trim() === "" ? AUTHOR_EMAIL_FILL : undefined}
        />
      </div>
      <ErrorLine text={error} />
      {saved && <p className="muted">Saved.</p>}
      <div className="sync-actions">
        <button className="button primary" disabled={busy || remote.trim() === ""} onClick={() => void save()}>
          Save
        </button>
        <ConfirmButton question={TURN_OFF_QUESTION} confirmLabel="Turn off" disabled={busy} onConfirm={turnOff}>
          Turn sync off
        </ConfirmButton>
      </div>
    </section>
  );
}
