// What the server of an https address (other than GitHub) says of this
// computer's sign-in there, asked 300 ms after the server changes; an answer
// for a server no longer typed is dropped.
import { useEffect, useRef, useState } from "react";

import { gitSyncGitlabAccount, type GitlabAccount } from "../../../foundation/native";

export const SERVER_LOOKUP_DELAY_MS = 300;

export interface ServerLookup {
  /** The server answered (or could not be asked). */
  done: boolean;
  /** Its sign-in state; null when it could not be asked. */
  answer: GitlabAccount | null;
}

const NOT_YET: ServerLookup = { done: false, answer: null };

export function useServerLookup(server: string | null): ServerLookup {
  const [state, setState] = useState<ServerLookup & { server: string | null }>({ ...NOT_YET, server: null });
  const latest = useRef(0);
  useEffect(() => {
    const asked = ++latest.current;
    if (!server) return;
    const timer = setTimeout(() => {
      gitSyncGitlabAccount(server, "sync").then(
        (answer) => asked === latest.current && setState({ server, done: true, answer }),
        () => asked === latest.current && setState({ server, done: true, answer: null }),
      );
    }, SERVER_LOOKUP_DELAY_MS);
    return () => clearTimeout(timer);
  }, [server]);
  return server !== null && state.server === server ? state : NOT_YET;
}
