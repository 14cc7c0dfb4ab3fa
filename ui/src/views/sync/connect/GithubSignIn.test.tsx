// The device flow with fake timers against the fake bridge: polls wait their
// interval, "slow_down" lengthens it for good, the code expires, Cancel and
// leaving the view stop the polling, and GitHub's page opens only on GitHub.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "../../../foundation/stores/syncStore";
import { setSyncBuildSettingsForTests } from "../../../sync/buildSettings";
import { GITHUB_EXPIRED, GITHUB_NOT_CONFIGURED } from "../syncTexts";
import { GithubSignIn } from "./GithubSignIn";

const SPACE = "space-1";
let bridge: FakeBridge;
let polls: string[];

function start(more: object = {}) {
  return {
    device_code: "dev-1",
    user_code: "WDJB-MJHT",
    verification_uri: "https://github.com/login/device",
    interval: 5,
    expires_in: 900,
    ...more,
  };
}

beforeEach(() => {
  vi.useFakeTimers();
  setSyncBuildSettingsForTests({ githubClientId: "Iv1.0123456789abcdef" });
  bridge = installFakeBridge();
  polls = [];
  bridge
    .on("git_sync_github_start", () => start())
    .on("git_sync_github_poll", () => {
      polls.push(new Date().toISOString());
      return { status: "pending", login: null, message: "Waiting" };
    })
    .on("git_sync_github_account", () => ({ login: null }))
    .on("plugin:shell|open", () => null);
  Object.defineProperty(navigator, "clipboard", { value: { writeText: vi.fn(async () => {}) }, configurable: true });
  useSpaceStore.getState().setCurrentSpace(SPACE, "personal");
  useSyncStore.setState({ ...SYNC_SPACE_DEFAULTS, statuses: {} });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  uninstallFakeBridge();
  setSyncBuildSettingsForTests(null);
});

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const button = (name: string) => screen.getByRole("button", { name });

async function startSignIn(mode: "signin" | "relink" | "connect" = "signin", props: object = {}) {
  const view = render(<GithubSignIn mode={mode} space={SPACE} {...props} />);
  await advance(0);
  fireEvent.click(button(mode === "relink" ? "Sign in with GitHub again" : mode === "connect" ? "Continue with GitHub" : "Sign in with GitHub"));
  await advance(0);
  return view;
}

describe("the GitHub device flow", () => {
  it("shows the code, copies it, opens GitHub's page, and polls only after the interval", async () => {
    await startSignIn();
    expect(screen.getByText("WDJB-MJHT")).toBeTruthy();
    expect(screen.getByText("Your code")).toBeTruthy();
    expect(navigator.clipboard.writeText).toHaveBeenCalledWith("WDJB-MJHT");
    expect(bridge.callsOf("plugin:shell|open").map((c) => c.args)).toEqual([{ path: "https://github.com/login/device" }]);
    await advance(4_999);
    expect(polls).toHaveLength(0);
    await advance(1);
    expect(polls).toHaveLength(1);
    await advance(5_000);
    expect(polls).toHaveLength(2);
    expect(bridge.callsOf("git_sync_github_poll")[0].args).toEqual({ args: { client_id: "Iv1.0123456789abcdef", device_code: "dev-1" } });
  });

  it("waits at least 5 seconds however short an interval GitHub names", async () => {
    bridge.on("git_sync_github_start", () => start({ interval: 1 }));
    await startSignIn();
    await advance(4_999);
    expect(polls).toHaveLength(0);
    await advance(1);
    expect(polls).toHaveLength(1);
  });

  it("adds 5 seconds for the rest of the flow after slow_down", async () => {
    let answers = 0;
    bridge.on("git_sync_github_poll", () => {
      polls.push(String(Date.now()));
      answers++;
      return { status: answers === 1 ? "slow_down" : "pending", login: null, message: "" };
    });
    await startSignIn();
    await advance(5_000);
    expect(polls).toHaveLength(1);
    await advance(9_999);
    expect(polls).toHaveLength(1);
    await advance(1);
    expect(polls).toHaveLength(2);
    await advance(9_999);
    expect(polls).toHaveLength(2);
    await advance(1);
    expect(polls).toHaveLength(3);
  });

  it("says the code expired once its time is up, and polls no more", async () => {
    bridge.on("git_sync_github_start", () => start({ expires_in: 12 }));
    await startSignIn();
    await advance(12_000);
    expect(screen.getByText(GITHUB_EXPIRED)).toBeTruthy();
    const count = polls.length;
    await advance(60_000);
    expect(polls).toHaveLength(count);
    expect(button("Sign in with GitHub")).toBeTruthy();
  });

  it("stops polling on Cancel and when the view goes", async () => {
    await startSignIn();
    fireEvent.click(button("Cancel"));
    await advance(30_000);
    expect(polls).toHaveLength(0);

    fireEvent.click(button("Sign in with GitHub"));
    await advance(5_000);
    expect(polls).toHaveLength(1);
    cleanup();
    await advance(30_000);
    expect(polls).toHaveLength(1);
  });

  it("never opens a verification page that is not GitHub's, and still shows the code", async () => {
    bridge.on("git_sync_github_start", () => start({ verification_uri: "https://github.com.evil.example/login/device" }));
    await startSignIn();
    expect(screen.getByText("WDJB-MJHT")).toBeTruthy();
    expect(bridge.callsOf("plugin:shell|open")).toHaveLength(0);
    expect(screen.queryByRole("button", { name: "Open GitHub again" })).toBeNull();
  });

  it("shows the message of a refused sign-in and goes back to the start", async () => {
    bridge.on("git_sync_github_poll", () => ({ status: "denied", login: null, message: "You cancelled the sign-in on GitHub." }));
    await startSignIn();
    await advance(5_000);
    expect(screen.getByText("You cancelled the sign-in on GitHub.")).toBeTruthy();
    expect(button("Sign in with GitHub")).toBeTruthy();
  });

  it("hands the login over in signin mode, and stores it and connects in the other modes", async () => {
    bridge.on("git_sync_github_poll", () => ({ status: "ok", login: "octo", message: "Signed in as octo" }));
    const signedIn = vi.fn();
    await startSignIn("signin", { onSignedIn: signedIn });
    await advance(5_000);
    expect(signedIn).toHaveBeenCalledWith("octo");
    cleanup();

    bridge.on("git_sync_github_relink", () => ({ config: null, has_token: true }));
    const relinked = vi.fn();
    await startSignIn("relink", { onDone: relinked });
    await advance(5_000);
    expect(bridge.callsOf("git_sync_github_relink").map((c) => c.args)).toEqual([{ args: { org_id: SPACE } }]);
    expect(relinked).toHaveBeenCalled();
    cleanup();

    bridge
      .on("git_sync_github_connect", () => ({ needs_choice: false, remote: null, local: null, report: { mode: "sync" } }))
      .on("git_sync_status", () => ({ config: null, has_token: true, machine: null, machines: [] }));
    await startSignIn("connect");
    await advance(5_000);
    expect(bridge.callsOf("git_sync_github_connect").map((c) => c.args)).toEqual([{ args: { org_id: SPACE, repo_name: null, join: null } }]);
    expect(useSyncStore.getState().lastCycle).toEqual({ mode: "sync" });
  });

  it("continues as the kept account in connect mode, and is unavailable without a client id", async () => {
    bridge
      .on("git_sync_github_account", () => ({ login: "octo" }))
      .on("git_sync_github_connect", () => ({ needs_choice: false, remote: null, local: null, report: null }))
      .on("git_sync_status", () => ({ config: null, has_token: true, machine: null, machines: [] }));
    render(<GithubSignIn mode="connect" space={SPACE} />);
    await advance(0);
    fireEvent.click(button("Continue as octo"));
    await advance(0);
    expect(bridge.callsOf("git_sync_github_connect")).toHaveLength(1);
    expect(bridge.callsOf("git_sync_github_start")).toHaveLength(0);
    cleanup();

    setSyncBuildSettingsForTests({ githubClientId: "" });
    render(<GithubSignIn mode="relink" space={SPACE} />);
    expect((button("Sign in with GitHub again") as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText(GITHUB_NOT_CONFIGURED)).toBeTruthy();
  });
});
