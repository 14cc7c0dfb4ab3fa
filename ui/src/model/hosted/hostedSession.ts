// Where the hosted account's session token comes from. This build has no
// hosted sign-in, so its session has no token and the hosted route sends
// nothing; a build with a sign-in installs its own session here. The token is
// read per request and kept nowhere else.

export interface HostedSession {
  token(): Promise<string | null>;
}

const noSession: HostedSession = { token: async () => null };

let session: HostedSession = noSession;

export const hostedSession = (): HostedSession => session;

/** Installs another session (a sign-in, or a test's); null goes back to none. */
export function setHostedSession(next: HostedSession | null): void {
  session = next ?? noSession;
}
