// GitHub's device flow as one view runs it: start, show the code, then poll
// after each interval (at least 5 s, 5 s more after every "slow_down") until
// GitHub answers, the code expires or the view cancels. One poll at a time;
// cancelling or leaving the view ends the flow, and a late answer of an ended
// flow is dropped.
import { useCallback, useEffect, useRef, useState } from "react";

import { errorText, gitSyncGithubPoll, gitSyncGithubStart, openAddress, type GithubDeviceStart } from "../../../foundation/native";
import { isGithubWebPage } from "../../../sync/addresses";
import { GITHUB_EXPIRED } from "../syncTexts";

export const MIN_POLL_SECONDS = 5;
export const SLOW_DOWN_SECONDS = 5;

export type FlowPhase = "idle" | "starting" | "code" | "connecting";

export interface DeviceFlow {
  phase: FlowPhase;
  code: GithubDeviceStart | null;
  /** The verification page may be opened: https on GitHub's web host. */
  canOpenPage: boolean;
  error: string | null;
  start: () => void;
  cancel: () => void;
  openPage: () => void;
  /** The caller's step after the sign-in is done: back to the start. */
  finish: () => void;
}

/** Opens GitHub's page only when it is on GitHub's web host over https; anything else stays unopened. */
function openVerificationPage(address: string): void {
  if (isGithubWebPage(address)) openAddress(address).catch((e) => console.warn("[sync] could not open GitHub", errorText(e)));
}

export function useDeviceFlow(clientId: string, onLogin: (login: string) => void): DeviceFlow {
  const [phase, setPhase] = useState<FlowPhase>("idle");
  const [code, setCode] = useState<GithubDeviceStart | null>(null);
  const [error, setError] = useState<string | null>(null);
  const flow = useRef(0);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const latestLogin = useRef(onLogin);
  latestLogin.current = onLogin;

  const stop = useCallback(() => {
    flow.current += 1;
    if (timer.current) clearTimeout(timer.current);
    timer.current = null;
  }, []);
  useEffect(() => stop, [stop]);

  const endWith = useCallback(
    (text: string | null) => {
      stop();
      setCode(null);
      setError(text);
      setPhase("idle");
    },
    [stop],
  );

  const schedule = useCallback(
    (id: number, deviceCode: string, seconds: number, expiresAt: number) => {
      const wait = Math.min(seconds * 1000, Math.max(0, expiresAt - Date.now()));
      timer.current = setTimeout(async () => {
        timer.current = null;
        if (flow.current !== id) return;
        if (Date.now() >= expiresAt) return endWith(GITHUB_EXPIRED);
        let answer;
        try {
          answer = await gitSyncGithubPoll(clientId, deviceCode);
        } catch (e) {
          if (flow.current === id) endWith(errorText(e));
          return;
        }
        if (flow.current !== id) return;
        if (answer.status === "ok" && answer.login) {
          stop();
          setCode(null);
          setPhase("connecting");
          latestLogin.current(answer.login);
        } else if (answer.status === "slow_down") {
          schedule(id, deviceCode, seconds + SLOW_DOWN_SECONDS, expiresAt);
        } else if (answer.status === "pending") {
          schedule(id, deviceCode, seconds, expiresAt);
        } else {
          endWith(answer.message || GITHUB_EXPIRED);
        }
      }, wait);
    },
    [clientId, endWith, stop],
  );

  const start = useCallback(() => {
    stop();
    const id = flow.current;
    setError(null);
    setCode(null);
    setPhase("starting");
    gitSyncGithubStart(clientId).then(
      (started) => {
        if (flow.current !== id) return;
        setCode(started);
        setPhase("code");
        navigator.clipboard?.writeText(started.user_code).catch(() => {});
        openVerificationPage(started.verification_uri);
        const seconds = Math.max(MIN_POLL_SECONDS, Number(started.interval) || 0);
        schedule(id, started.device_code, seconds, Date.now() + (Number(started.expires_in) || 900) * 1000);
      },
      (e) => flow.current === id && endWith(errorText(e)),
    );
  }, [clientId, endWith, schedule, stop]);

  return {
    phase,
    code,
    canOpenPage: code !== null && isGithubWebPage(code.verification_uri),
    error,
    start,
    cancel: () => endWith(null),
    openPage: () => code && openVerificationPage(code.verification_uri),
    finish: () => endWith(null),
  };
}
