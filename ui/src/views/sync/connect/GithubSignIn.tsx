// Signing in to GitHub through the device flow, in three modes: connect (a
// private repository is made in the account and the space synced with it),
// relink (a new sign-in for a space already on GitHub) and signin (the login
// goes to the caller, which keeps or drops the sign-in).
import { useEffect, useState } from "react";

import { errorText, gitSyncGithubAccount, gitSyncGithubConnect, gitSyncGithubRelink } from "../../../foundation/native";
import { GITHUB_CLIENT_ID } from "../../../sync/buildSettings";
import { CopyButton } from "../parts";
import { GITHUB_BUTTONS, GITHUB_CODE_HINT, GITHUB_NOT_CONFIGURED, GITHUB_TEXTS } from "../syncTexts";
import { settleConnect } from "./connectResult";
import { useDeviceFlow } from "./useDeviceFlow";

export type GithubMode = "connect" | "relink" | "signin";

export interface GithubSignInProps {
  mode: GithubMode;
  space: string;
  /** Signin mode: the login of the new sign-in. */
  onSignedIn?: (login: string) => void;
  /** Relink and connect modes: the sign-in is stored, or the space connected. */
  onDone?: () => void;
}

function signedInText(mode: GithubMode, login: string): string {
  if (mode === "relink") return `Signed in as ${login}. Storing the new sign-in.`;
  if (mode === "connect") return `Signed in as ${login}. Creating your private repository and syncing.`;
  return `Signed in as ${login}.`;
}

export function GithubSignIn({ mode, space, onSignedIn, onDone }: GithubSignInProps) {
  const clientId = GITHUB_CLIENT_ID;
  const [account, setAccount] = useState<string | null>(null);
  const [signedInAs, setSignedInAs] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  useEffect(() => {
    if (mode !== "connect") return;
    let live = true;
    gitSyncGithubAccount().then(
      (a) => live && setAccount(a.login ?? null),
      () => {},
    );
    return () => {
      live = false;
    };
  }, [mode]);

  async function afterSignIn(login: string) {
    setError(null);
    setSignedInAs(login);
    if (mode === "signin") {
      onSignedIn?.(login);
      return;
    }
    try {
      if (mode === "relink") await gitSyncGithubRelink(space);
      else await settleConnect(space, await gitSyncGithubConnect(space, null, null));
      onDone?.();
    } catch (e) {
      setError(errorText(e));
    }
    setSignedInAs(null);
    flow.finish();
  }

  const flow = useDeviceFlow(clientId, (login) => void afterSignIn(login));
  const shownError = error ?? flow.error;

  let body;
  if (signedInAs) {
    body = <p className="sync-busy">{signedInText(mode, signedInAs)}</p>;
  } else if (flow.phase === "starting") {
    body = <p className="sync-busy">Contacting GitHub</p>;
  } else if (flow.phase === "code" && flow.code) {
    body = (
      <div className="sync-device-code">
        <span className="sync-label">Your code</span>
        <div className="sync-code-row">
          <code className="sync-code">{flow.code.user_code}</code>
          <CopyButton text={flow.code.user_code} />
        </div>
        <p className="muted">{GITHUB_CODE_HINT}</p>
        <div className="sync-actions">
          {flow.canOpenPage && (
            <button className="button" onClick={flow.openPage}>
              Open GitHub again
            </button>
          )}
          <button className="button" onClick={flow.cancel}>
            Cancel
          </button>
        </div>
      </div>
    );
  } else if (mode === "connect" && account) {
    body = (
      <div className="sync-actions">
        <button className="button primary" onClick={() => void afterSignIn(account)}>
          Continue as {account}
        </button>
      </div>
    );
  } else {
    body = (
      <>
        <div className="sync-actions">
          <button className="button primary" disabled={!clientId} onClick={flow.start}>
            {GITHUB_BUTTONS[mode]}
          </button>
        </div>
        {!clientId && <p className="muted">{GITHUB_NOT_CONFIGURED}</p>}
      </>
    );
  }

  return (
    <div className="sync-signin">
      <p>{GITHUB_TEXTS[mode]}</p>
      {shownError && (
        <p className="sync-error" role="alert">
          {shownError}
        </p>
      )}
      {body}
    </div>
  );
}
