// "Join a team space": from an invitation link, an address, or an invitation
// to the user's GitHub account. Fake-looking and unprotected addresses are
// refused before anything is asked; a token for a host Zelt does not know is
// asked for only after the user says the host is theirs, and a GitLab
// server's token becomes this computer's sign-in there instead of going into
// the join. A build without GitHub sign-in offers none: a GitHub repository
// is then reached with a token typed for it, as another host's is.
import { useEffect, useId, useState } from "react";

import { errorText, gitSyncGithubKeepSignIn, openAddress, type MyInvitation } from "../../../foundation/native";
import { readJoinText, sameRepository } from "../../../invitations";
import { gitlabServerOf, gitlabTokenPage, isGithubRemote, looksLikeGitlab, plainHost, usableSignIn } from "../../../sync/addresses";
import { GITHUB_CLIENT_ID, GITHUB_WEB_HOST } from "../../../sync/buildSettings";
import type { JoinDialogProps } from "../../spaces";
import { GithubSignIn } from "../../sync/connect/GithubSignIn";
import { ErrorLine, SecretField } from "../../sync/parts";
import { JOIN_TEXTS } from "../invitationTexts";
import { GithubInvitations } from "./GithubInvitations";
import { joinTeamSpace, type JoinRequest } from "./joinTeamSpace";
import { useGithubAccount, type GithubAccount } from "./useGithubAccount";
import { useServerLookup } from "./useServerLookup";
import "../invitations.css";

/** The warning that keeps the text from being joined, or null. */
function warningOf(kind: string, address: string): string | null {
  if (kind === "missing") return JOIN_TEXTS.missing;
  if (address === "") return null;
  if (!plainHost(address)) return JOIN_TEXTS.lookAlike;
  if (/^http:\/\//i.test(address)) return JOIN_TEXTS.http;
  return null;
}

export function JoinSpaceDialog({ link, onJoined, onCancel }: JoinDialogProps) {
  const fieldId = useId();
  const [text, setText] = useState(link ?? "");
  const [declined, setDeclined] = useState(false);
  const [confirmedHost, setConfirmedHost] = useState<string | null>(null);
  const [token, setToken] = useState("");
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const [signingIn, setSigningIn] = useState<{ thenJoin: boolean } | null>(null);
  const [accepted, setAccepted] = useState<ReadonlySet<number>>(new Set());
  const github = useGithubAccount();

  const read = readJoinText(text);
  const invitation = read.kind === "invitation" ? read.invitation : null;
  const address = invitation?.address ?? (read.kind === "address" ? read.address : "");
  const warning = warningOf(read.kind, address);
  const onGithub = warning === null && isGithubRemote(address);
  const githubSignIn = GITHUB_CLIENT_ID !== "";
  const server = warning === null && !onGithub ? gitlabServerOf(address) : null;
  const host = onGithub ? GITHUB_WEB_HOST : (server?.replace(/^https:\/\//, "") ?? "");
  const lookup = useServerLookup(server);
  const gitlab = !!invitation?.gitlab || looksLikeGitlab(address) || (lookup.answer !== null && lookup.answer.state !== "none");
  const tokenNeeded =
    (server !== null && lookup.done && !usableSignIn(lookup.answer?.state)) ||
    (onGithub && !githubSignIn && github.phase === "signed-out");
  const confirmed = tokenNeeded && confirmedHost === host;

  // A token typed for one host never goes to another.
  useEffect(() => setToken(""), [host]);

  const source =
    (invitation ? (tokenNeeded ? JOIN_TEXTS.sourceInvitationToken(host) : JOIN_TEXTS.sourceInvitation) : JOIN_TEXTS.sourceAddress) +
    (onGithub && github.login
      ? JOIN_TEXTS.reachesAsGithub(github.login)
      : server && lookup.answer?.state === "ok" && lookup.answer.username
        ? JOIN_TEXTS.reachesAsServer(lookup.answer.username, host)
        : "");

  const canJoin =
    !busy &&
    address !== "" &&
    warning === null &&
    (server === null || lookup.done) &&
    (!tokenNeeded || (confirmed && token.trim() !== "")) &&
    (!onGithub || github.phase !== "reading");

  const run = async (request: JoinRequest) => {
    setBusy(true);
    setFailure(null);
    try {
      const space = await joinTeamSpace(request, (id) => setAccepted((was) => new Set(was).add(id)));
      onJoined(space);
    } catch (e) {
      setFailure(errorText(e));
    } finally {
      setBusy(false);
    }
  };

  const join = (account: GithubAccount) => {
    if (onGithub && !account.login && githubSignIn) return setSigningIn({ thenJoin: true });
    const match = onGithub ? account.invitations.find((i) => sameRepository(i.remote, address)) : undefined;
    const typed = tokenNeeded ? token.trim() : "";
    setToken("");
    void run({
      address,
      target: invitation?.target ?? null,
      invitationId: match && !accepted.has(match.id) ? match.id : null,
      serverToken: typed && gitlab && server ? { server, token: typed } : null,
      token: typed && !gitlab ? typed : null,
    });
  };

  const joinInvitation = (row: MyInvitation) =>
    void run({ address: row.remote, target: null, invitationId: accepted.has(row.id) ? null : row.id, serverToken: null, token: null });

  const afterSignIn = async (login: string) => {
    const thenJoin = signingIn?.thenJoin ?? false;
    try {
      await gitSyncGithubKeepSignIn();
    } catch (e) {
      setSigningIn(null);
      return setFailure(errorText(e));
    }
    const account = await github.signedIn(login);
    setSigningIn(null);
    if (thenJoin) join(account);
  };

  if (signingIn) {
    return (
      <div className="join-dialog">
        <GithubSignIn mode="signin" space="" onSignedIn={(login) => void afterSignIn(login)} />
        <div className="space-form-actions">
          <button className="button" onClick={() => setSigningIn(null)}>
            {JOIN_TEXTS.cancel}
          </button>
        </div>
      </div>
    );
  }

  return (
    <div className="join-dialog">
      <form
        className="join-form"
        onSubmit={(e) => {
          e.preventDefault();
          if (canJoin) join(github);
        }}
      >
        <input
          id={fieldId}
          className="space-form-field"
          aria-label={JOIN_TEXTS.field}
          value={text}
          placeholder={JOIN_TEXTS.placeholder}
          autoComplete="off"
          spellCheck={false}
          autoFocus
          disabled={busy}
          onChange={(e) => {
            setText(e.target.value);
            setDeclined(false);
            setFailure(null);
          }}
        />
        {warning ? (
          <p className="join-warning" role="alert">
            {warning}
          </p>
        ) : (
          <p className="join-source muted">{source}</p>
        )}
        {declined && <p className="join-warning">{JOIN_TEXTS.declined}</p>}
        {tokenNeeded && !confirmed && (
          <div className="join-question" role="group" aria-label={JOIN_TEXTS.ours(host)}>
            <p>{JOIN_TEXTS.tokenQuestion(host, gitlab, address)}</p>
            <div className="join-question-actions">
              <button type="button" className="button small" onClick={() => setConfirmedHost(host)}>
                {JOIN_TEXTS.ours(host)}
              </button>
              <button
                type="button"
                className="button small"
                onClick={() => {
                  setText("");
                  setConfirmedHost(null);
                  setDeclined(true);
                }}
              >
                {JOIN_TEXTS.notOurs}
              </button>
            </div>
          </div>
        )}
        {confirmed && (
          <div className="join-token">
            <SecretField
              label={JOIN_TEXTS.tokenLabel(host, gitlab)}
              placeholder={JOIN_TEXTS.tokenPlaceholder(gitlab)}
              value={token}
              onChange={setToken}
              autoFocus
              hint={gitlab ? JOIN_TEXTS.tokenPageHint(host) : onGithub ? JOIN_TEXTS.githubTokenHint : undefined}
            />
            {gitlab && server && (
              <button
                type="button"
                className="link-button"
                onClick={() => openAddress(gitlabTokenPage(server, "sync")).catch((e) => setFailure(errorText(e)))}
              >
                {JOIN_TEXTS.createToken}
              </button>
            )}
          </div>
        )}
        <ErrorLine text={failure} />
        <div className="space-form-actions">
          <button type="button" className="button" onClick={onCancel}>
            {JOIN_TEXTS.cancel}
          </button>
          <button type="submit" className="button primary" disabled={!canJoin}>
            {busy ? JOIN_TEXTS.joining : JOIN_TEXTS.join}
          </button>
        </div>
      </form>
      <GithubInvitations
        account={github}
        accepted={accepted}
        busy={busy}
        onSignIn={githubSignIn ? () => setSigningIn({ thenJoin: false }) : null}
        onJoin={joinInvitation}
      />
    </div>
  );
}
