// The GitHub account this computer is signed in with, read when the join
// dialog opens, and its open invitations. A listing that fails on the
// sign-in counts as signed out; any other failure is told.
import { useCallback, useEffect, useState } from "react";

import {
  errorText,
  gitSyncGithubAccount,
  gitSyncGithubMyInvitations,
  isCredentialError,
  type MyInvitation,
} from "../../../foundation/native";
import { JOIN_TEXTS } from "../invitationTexts";

export interface GithubAccount {
  phase: "reading" | "signed-out" | "signed-in";
  login: string | null;
  invitations: MyInvitation[];
  failure: string | null;
}

const READING: GithubAccount = { phase: "reading", login: null, invitations: [], failure: null };
const SIGNED_OUT: GithubAccount = { phase: "signed-out", login: null, invitations: [], failure: null };

async function readAccount(login: string | null): Promise<GithubAccount> {
  if (!login) return SIGNED_OUT;
  try {
    return { phase: "signed-in", login, invitations: await gitSyncGithubMyInvitations(), failure: null };
  } catch (e) {
    if (isCredentialError(e)) return SIGNED_OUT;
    return { phase: "signed-in", login, invitations: [], failure: JOIN_TEXTS.listFailed(errorText(e)) };
  }
}

export function useGithubAccount(): GithubAccount & { signedIn: (login: string) => Promise<GithubAccount> } {
  const [account, setAccount] = useState<GithubAccount>(READING);
  useEffect(() => {
    let live = true;
    gitSyncGithubAccount()
      .then((a) => readAccount(a.login ?? null), () => SIGNED_OUT)
      .then((read) => live && setAccount(read));
    return () => {
      live = false;
    };
  }, []);
  const signedIn = useCallback(async (login: string) => {
    const read = await readAccount(login);
    setAccount(read);
    return read;
  }, []);
  return { ...account, signedIn };
}
