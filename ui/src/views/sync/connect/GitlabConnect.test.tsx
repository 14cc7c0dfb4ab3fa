// The GitLab token connection with fake timers: the account look-up 400 ms
// after the server changes, a refused address, and a typed token that signs
// in before the project is made, its field emptied at once.
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "../../../foundation/stores/syncStore";
import { TEAM } from "../../../test/fixtures";
import { GITLAB_ADDRESS_REFUSED } from "../syncTexts";
import { renderWithQueries } from "../testing";
import { GitlabConnect } from "./GitlabConnect";

const TOKEN = "glpat-sentinel-0042";
let bridge: FakeBridge;
let state: string;

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const field = (label: string) => screen.getByLabelText(label) as HTMLInputElement;
const text = () => document.body.textContent ?? "";

beforeEach(() => {
  vi.useFakeTimers();
  state = "none";
  bridge = installFakeBridge();
  bridge
    .on("git_sync_gitlab_account", ({ args }) => ({ host: args.host, username: state === "none" ? null : "anna", state }))
    .on("git_sync_gitlab_sign_in", ({ args }) => ({ host: args.host, username: "anna", state: "ok" }))
    .on("git_sync_gitlab_connect", () => ({ needs_choice: false, remote: null, local: null, report: { mode: "sync" } }))
    .on("git_sync_status", () => ({ config: null, has_token: true, machine: null, machines: [] }))
    .on("sync_history", () => [])
    .on("sync_conflicts", () => [])
    .on("kb_duplicates", () => []);
  useSpaceStore.getState().setCurrentSpace(TEAM, "team");
  useSyncStore.setState({ ...SYNC_SPACE_DEFAULTS, statuses: {} });
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  uninstallFakeBridge();
});

describe("connecting a team space to GitLab", () => {
  it("asks the server about its sign-in 400 ms after the address changes", async () => {
    renderWithQueries(<GitlabConnect mode="connect" space={TEAM} />);
    await advance(399);
    expect(bridge.callsOf("git_sync_gitlab_account")).toHaveLength(0);
    expect(text()).toContain("Asking gitlab.com");
    await advance(1);
    expect(bridge.callsOf("git_sync_gitlab_account").map((c) => c.args)).toEqual([{ args: { host: "https://gitlab.com", need: "manage" } }]);

    state = "ok";
    fireEvent.change(field("GitLab"), { target: { value: "gitlab.Example.com" } });
    await advance(200);
    fireEvent.change(field("GitLab"), { target: { value: "gitlab.example.com/" } });
    await advance(400);
    expect(bridge.callsOf("git_sync_gitlab_account").map((c) => c.args)).toEqual([
      { args: { host: "https://gitlab.com", need: "manage" } },
      { args: { host: "https://gitlab.example.com", need: "manage" } },
    ]);
    expect(text()).toContain("Signed in as anna on gitlab.example.com.");
    expect(screen.queryByLabelText("Token")).toBeNull();

    fireEvent.click(screen.getByRole("button", { name: "Use another token" }));
    expect(field("Token").type).toBe("password");
  });

  it("refuses an address with a path, and says which tokens only sync", async () => {
    renderWithQueries(<GitlabConnect mode="connect" space={TEAM} />);
    fireEvent.change(field("GitLab"), { target: { value: "https://gitlab.example.com/group" } });
    expect(text()).toContain(GITLAB_ADDRESS_REFUSED);
    expect((screen.getByRole("button", { name: "Create the project and connect" }) as HTMLButtonElement).disabled).toBe(true);

    state = "scope";
    fireEvent.change(field("GitLab"), { target: { value: "https://gitlab.example.com" } });
    await advance(400);
    expect(text()).toContain(
      "The token this computer has for gitlab.example.com can only sync; making a project needs one with the api scope. GitLab's page opens filled in: name Zelt, scope api.",
    );
  });

  it("signs in with a typed token, then makes the project in the group", async () => {
    renderWithQueries(<GitlabConnect mode="connect" space={TEAM} />);
    await advance(400);
    fireEvent.change(field("Token"), { target: { value: ` ${TOKEN} ` } });
    fireEvent.change(field("Group (optional)"), { target: { value: "service/vienna" } });
    fireEvent.click(screen.getByRole("button", { name: "Create the project and connect" }));
    expect(field("Token").value).toBe("");
    await advance(0);
    expect(bridge.callsOf("git_sync_gitlab_sign_in").map((c) => c.args)).toEqual([
      { args: { host: "https://gitlab.com", token: TOKEN, need: "manage", remote: null } },
    ]);
    expect(bridge.callsOf("git_sync_gitlab_connect").map((c) => c.args)).toEqual([
      { args: { org_id: TEAM, host: "https://gitlab.com", group: "service/vienna", join: null } },
    ]);
    expect(useSyncStore.getState().lastCycle).toEqual({ mode: "sync" });
  });

  it("takes a new token in relink mode for the repository's server, and ends there", async () => {
    const done = vi.fn();
    renderWithQueries(<GitlabConnect mode="relink" space={TEAM} remote="https://oauth2@gitlab.example.com/team/zelt-team-x.git" onDone={done} />);
    expect(text()).toContain("gitlab.example.com no longer accepts the stored token: they expire.");
    expect(text()).toContain("scopes read_user and write_repository");
    fireEvent.change(field("A new token for gitlab.example.com"), { target: { value: TOKEN } });
    fireEvent.click(screen.getByRole("button", { name: "Use this token" }));
    await advance(0);
    expect(bridge.callsOf("git_sync_gitlab_sign_in").map((c) => c.args)).toEqual([
      {
        args: { host: "https://gitlab.example.com", token: TOKEN, need: "sync", remote: "https://oauth2@gitlab.example.com/team/zelt-team-x.git" },
      },
    ]);
    expect(bridge.callsOf("git_sync_gitlab_connect")).toHaveLength(0);
    expect(bridge.callsOf("git_sync_gitlab_account")).toHaveLength(0);
    expect(done).toHaveBeenCalled();
  });
});
