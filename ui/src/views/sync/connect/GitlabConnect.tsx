// A GitLab server's token, in three modes: connect (a private project is made
// for the space and synced), relink (a new token for a space already there)
// and manage (a token with the api scope, for adding people). A typed token
// goes straight into the sign-in command and the field is emptied at once.
import { useEffect, useRef, useState } from "react";

import {
  errorText,
  gitSyncGitlabAccount,
  gitSyncGitlabConnect,
  gitSyncGitlabSignIn,
  openAddress,
  type GitlabAccount,
} from "../../../foundation/native";
import { gitlabServer, gitlabServerOf, gitlabTokenPage, usableSignIn } from "../../../sync/addresses";
import { GITLAB_DEFAULT_SERVER } from "../../../sync/buildSettings";
import { ErrorLine, Field, SecretField } from "../parts";
import { GITLAB_ADDRESS_REFUSED, GITLAB_CONNECT_TEXT } from "../syncTexts";
import { settleConnect } from "./connectResult";

export type GitlabMode = "connect" | "relink" | "manage";

export const ACCOUNT_LOOKUP_DELAY_MS = 400;

export interface GitlabConnectProps {
  mode: GitlabMode;
  space: string;
  /** Relink and manage modes: the space's repository address, which names the server. */
  remote?: string;
  onDone?: () => void;
}

const hostName = (server: string | null) => (server ? server.replace(/^https:\/\//, "") : "GitLab");

function leadText(mode: GitlabMode, host: string): string {
  if (mode === "relink")
    return `${host} no longer accepts the stored token: they expire. Make a new one there and paste it here; the project and everything in it stay as they are.`;
  if (mode === "manage")
    return `Adding people on GitLab needs a token for ${host} with the api scope, and this computer has none that may. Make one and paste it here; it becomes this computer's sign-in there.`;
  return GITLAB_CONNECT_TEXT;
}

function tokenLabel(mode: GitlabMode, host: string): string {
  if (mode === "relink") return `A new token for ${host}`;
  if (mode === "manage") return `A token for ${host} with the api scope`;
  return "Token";
}

export function GitlabConnect({ mode, space, remote, onDone }: GitlabConnectProps) {
  const [typedServer, setTypedServer] = useState(GITLAB_DEFAULT_SERVER);
  const [account, setAccount] = useState<GitlabAccount | null>(null);
  const [asking, setAsking] = useState(false);
  const [anotherToken, setAnotherToken] = useState(false);
  const [token, setToken] = useState("");
  const [group, setGroup] = useState("");
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const lookup = useRef(0);

  const connect = mode === "connect";
  const server = connect ? gitlabServer(typedServer) : gitlabServerOf(remote ?? "");
  const host = hostName(server);
  const need = mode === "relink" ? "sync" : "manage";

  useEffect(() => {
    if (!connect) return;
    const id = ++lookup.current;
    setAccount(null);
    setAnotherToken(false);
    if (!server) {
      setAsking(false);
      return;
    }
    setAsking(true);
    const timer = setTimeout(() => {
      gitSyncGitlabAccount(server, "manage").then(
        (answer) => {
          if (lookup.current !== id) return;
          setAccount(answer);
          setAsking(false);
        },
        () => lookup.current === id && setAsking(false),
      );
    }, ACCOUNT_LOOKUP_DELAY_MS);
    return () => clearTimeout(timer);
  }, [connect, server]);

  const usable = connect && usableSignIn(account?.state) && !anotherToken;
  const asksToken = !connect || (!asking && !usable);
  const canSubmit = server !== null && !busy && !asking && (token.trim() !== "" || usable);

  async function submit() {
    if (!server) return;
    const typed = token.trim();
    setToken("");
    setBusy(true);
    setError(null);
    try {
      if (typed) {
        const signedIn = await gitSyncGitlabSignIn({ host: server, token: typed, need, remote: mode === "relink" ? (remote ?? null) : null });
        setAccount(signedIn);
        setAnotherToken(false);
      }
      if (connect) await settleConnect(space, await gitSyncGitlabConnect({ org_id: space, host: server, group: group.trim() || null }));
      onDone?.();
    } catch (e) {
      setError(errorText(e));
    } finally {
      setBusy(false);
    }
  }

  const scopeHint = need === "manage" ? "scope api" : "scopes read_user and write_repository";
  const syncOnly =
    connect && account?.state === "scope"
      ? `The token this computer has for ${host} can only sync; making a project needs one with the api scope. `
      : "";

  return (
    <div className="sync-signin">
      <p>{leadText(mode, host)}</p>
      {connect && (
        <Field
          label="GitLab"
          value={typedServer}
          placeholder={GITLAB_DEFAULT_SERVER}
          onChange={setTypedServer}
          hint={server === null ? <span className="sync-error-text">{GITLAB_ADDRESS_REFUSED}</span> : undefined}
        />
      )}
      {connect && server && asking && <p className="sync-busy">Asking {host}</p>}
      {connect && !asking && usable && account && (
        <div className="sync-account">
          <span>
            {account.state === "ok"
              ? `Signed in as ${account.username ?? ""} on ${host}.`
              : `This computer is signed in to ${host}, which could not confirm it just now.`}
          </span>
          <button className="sync-link" onClick={() => setAnotherToken(true)}>
            Use another token
          </button>
        </div>
      )}
      {asksToken && server && (
        <>
          <SecretField
            label={tokenLabel(mode, host)}
            value={token}
            placeholder="A personal access token"
            onChange={setToken}
            hint={`${syncOnly}GitLab's page opens filled in: name Zelt, ${scopeHint}. Create it and paste it here. It is kept in this computer's keychain and serves every project on ${host}.`}
          />
          <button
            className="sync-link"
            onClick={() => openAddress(gitlabTokenPage(server, need)).catch((e) => setError(errorText(e)))}
          >
            Create one on GitLab
          </button>
        </>
      )}
      {connect && (
        <Field label="Group (optional)" value={group} placeholder="service/vienna" onChange={setGroup} hint="Empty: your own GitLab." />
      )}
      <ErrorLine text={error} />
      <div className="sync-actions">
        <button className="button primary" disabled={!canSubmit} onClick={() => void submit()}>
          {busy
            ? connect
              ? "Making the project and syncing"
              : "Checking the token"
            : connect
              ? "Create the project and connect"
              : "Use this token"}
        </button>
      </div>
    </div>
  );
}
