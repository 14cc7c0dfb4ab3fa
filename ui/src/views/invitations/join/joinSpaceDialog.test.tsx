// The join dialog against the fake bridge and the native database, with fake
// timers: the warnings that refuse fake-looking and unprotected addresses, the
// GitHub account with its invitations (accepted first, "no longer open" not
// stopping the join), the sign-in a GitHub address without an account opens
// (a token asked for instead in a build without GitHub sign-in),
// the question before a token for an unknown host, the GitLab token that
// signs in instead of going into the join, and an invitation link opened from
// outside that opens the switcher on the dialog, filled in.
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { useJoinLinkStore } from "../../../foundation/stores/joinLinkStore";
import { useLandingStore } from "../../../foundation/stores/landingStore";
import { invitationLink, setJoinPageForTests } from "../../../invitations";
import { setSyncBuildSettingsForTests } from "../../../sync/buildSettings";
import { addMe, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { setJoinDialog, SpaceSwitcher, useSwitcherStore } from "../../spaces";
import type { SpaceEntry } from "../../spaces/shared";
import { GITHUB_TEXTS } from "../../sync/syncTexts";
import { followInvitationLinks } from "../followInvitationLinks";
import { JOIN_TEXTS } from "../invitationTexts";
import { JoinSpaceDialog } from "./JoinSpaceDialog";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

const JOINED = "33333333-3333-4333-8333-333333333333";
const CASE = "0f8fad5b-d9cb-469f-a165-70867728950e";
const TOKEN = "glpat-sentinel-7781";
const GITHUB_REPO = "https://github.com/acme/zelt-etch.git";

let db: Sqlite;
let bridge: FakeBridge;
let githubLogin: string | null;
let serverState: string;
let joined: SpaceEntry[];

beforeEach(() => {
  vi.useFakeTimers();
  setJoinPageForTests("https://zelt.example.org/join");
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  signIn();
  githubLogin = null;
  serverState = "none";
  joined = [];
  bridge
    .on("git_sync_github_account", () => ({ login: githubLogin }))
    .on("git_sync_github_my_invitations", () => [
      { id: 7, repository: "acme/zelt-etch", remote: GITHUB_REPO, inviter: "bob" },
      { id: 8, repository: "acme/zelt-litho", remote: "https://github.com/acme/zelt-litho.git", inviter: null },
    ])
    .on("git_sync_github_accept_invitation", () => {
      throw "This invitation is no longer open.";
    })
    .on("git_sync_gitlab_account", ({ args }) => ({ host: args.host, username: serverState === "ok" ? "anna" : null, state: serverState }))
    .on("git_sync_gitlab_sign_in", ({ args }) => ({ host: args.host, username: "anna", state: "ok" }))
    .on("git_sync_join_space", ({ args }) => {
      db.prepare("INSERT INTO organizations (id, name, slug, kind) VALUES (?, 'Etch team', ?, 'team')").run(JOINED, JOINED);
      db.prepare("INSERT INTO space_members (space_id, user_id, role, display_name, status) VALUES (?, ?, 'member', ?, 'active')").run(
        JOINED,
        ME,
        args.display_name,
      );
      return { space_id: JOINED, name: "Etch team", outcome: null };
    })
    .on("git_sync_github_keep_sign_in", () => null)
    .on("space_former", () => [])
    .on("plugin:shell|open", () => null);
});
afterEach(() => {
  cleanup();
  vi.useRealTimers();
  uninstallFakeBridge();
  signOut();
  queryClient.clear();
  setJoinPageForTests(null);
  setSyncBuildSettingsForTests(null);
  setJoinDialog(null);
  useSwitcherStore.getState().closeSwitcher();
  useLandingStore.getState().setLanding(null);
  useJoinLinkStore.getState().setLinks([]);
});

const advance = (ms: number) => act(() => vi.advanceTimersByTimeAsync(ms));
const text = () => document.body.textContent ?? "";
// The form's own Join comes before those of the invitation rows.
const joinButton = () => screen.getAllByRole("button", { name: JOIN_TEXTS.join })[0] as HTMLButtonElement;
const field = () => screen.getByLabelText(JOIN_TEXTS.field) as HTMLInputElement;
const commands = () => bridge.calls.map((c) => c.cmd).filter((c) => c !== "db_execute" && c !== "db_transaction");

async function open(link?: string) {
  render(
    <QueryClientProvider client={queryClient}>
      <JoinSpaceDialog link={link} onJoined={(s) => joined.push(s)} onCancel={() => {}} />
    </QueryClientProvider>,
  );
  await advance(0);
}
async function type(value: string) {
  fireEvent.change(field(), { target: { value } });
  await advance(0);
}

describe("the warnings", () => {
  it.each([
    ["a GitLab address with a Cyrillic letter in its host", "https://gіtlab.example.com/team/p.git", JOIN_TEXTS.lookAlike],
    ["an address whose host has an xn-- label", "https://xn--gtlab-2ve.example.com/team/p.git", JOIN_TEXTS.lookAlike],
    ["an address whose host hides the letter behind percent escapes", "https://g%D1%96tlab.example.com/team/p.git", JOIN_TEXTS.lookAlike],
    ["an invitation whose address has look-alike letters", invitationLink("https://gіtlab.example.com/t.git", null, true)!, JOIN_TEXTS.lookAlike],
    ["an http address", "http://gitlab.example.com/team/p.git", JOIN_TEXTS.http],
    ["a link missing its address", "zelt://join#c=" + CASE, JOIN_TEXTS.missing],
  ])("%s cannot be joined", async (_name, typed, warning) => {
    await open();
    await type(typed);
    await advance(1000);
    expect(screen.getByRole("alert").textContent).toBe(warning);
    expect(joinButton().disabled).toBe(true);
    fireEvent.submit(field().form!);
    await advance(0);
    expect(commands()).not.toContain("git_sync_join_space");
    expect(commands()).not.toContain("git_sync_gitlab_account");
  });
});

describe("joining from GitHub", () => {
  it("lists the account's invitations and accepts the matching one first; 'no longer open' does not stop the join", async () => {
    githubLogin = "anna";
    await open();
    expect(screen.getByText("Invitations for anna")).toBeTruthy();
    expect(screen.getByText("bob invited you to acme/zelt-etch")).toBeTruthy();
    expect(screen.getByText("acme/zelt-litho")).toBeTruthy();

    await type("https://www.github.com/Acme/zelt-etch/");
    expect(text()).toContain(JOIN_TEXTS.sourceAddress + " Zelt reaches it as anna.");
    fireEvent.click(joinButton());
    await advance(0);
    expect(commands().slice(-2)).toEqual(["git_sync_github_accept_invitation", "git_sync_join_space"]);
    expect(bridge.callsOf("git_sync_github_accept_invitation")[0]!.args).toEqual({ args: { id: 7 } });
    expect(bridge.callsOf("git_sync_join_space")[0]!.args).toEqual({
      args: { remote: "https://www.github.com/Acme/zelt-etch/", token: null, display_name: "me" },
    });
    expect(joined).toEqual([{ id: JOINED, name: "Etch team", kind: "team", role: "member" }]);
    expect(screen.getByText("Accepted: acme/zelt-etch")).toBeTruthy();
  });

  it("joins an invitation's repository straight from its row", async () => {
    githubLogin = "anna";
    bridge.on("git_sync_github_accept_invitation", () => null);
    await open();
    fireEvent.click(screen.getAllByRole("button", { name: JOIN_TEXTS.join })[2]!);
    await advance(0);
    expect(bridge.callsOf("git_sync_github_accept_invitation")[0]!.args).toEqual({ args: { id: 8 } });
    expect(bridge.callsOf("git_sync_join_space")[0]!.args).toEqual({
      args: { remote: "https://github.com/acme/zelt-litho.git", token: null, display_name: "me" },
    });
  });

  it("opens the sign-in for a GitHub address without an account, keeps the new sign-in and then joins", async () => {
    setSyncBuildSettingsForTests({ githubClientId: "Iv1.0123456789abcdef" });
    bridge
      .on("git_sync_github_start", () => ({ device_code: "d", user_code: "WDJB-MJHT", verification_uri: "https://github.com/login/device", interval: 5, expires_in: 900 }))
      .on("git_sync_github_poll", () => ({ status: "ok", login: "anna", message: "" }));
    await open();
    expect(text()).toContain(JOIN_TEXTS.githubSignedOut);
    await type(GITHUB_REPO);
    fireEvent.click(joinButton());
    await advance(0);
    expect(text()).toContain(GITHUB_TEXTS.signin);
    expect(commands()).not.toContain("git_sync_join_space");

    fireEvent.click(screen.getByRole("button", { name: JOIN_TEXTS.githubSignIn }));
    await advance(5_000);
    expect(commands().filter((c) => c.startsWith("git_sync_github_") || c === "git_sync_join_space").slice(-4)).toEqual([
      "git_sync_github_keep_sign_in",
      "git_sync_github_my_invitations",
      "git_sync_github_accept_invitation",
      "git_sync_join_space",
    ]);
    expect(joined.map((s) => s.id)).toEqual([JOINED]);
  });

  it("offers no GitHub sign-in in a build without it, and asks for a token for a GitHub address instead", async () => {
    await open();
    expect(text()).not.toContain(JOIN_TEXTS.githubSignedOut);
    expect(screen.queryByRole("button", { name: JOIN_TEXTS.githubSignIn })).toBeNull();
    await type(GITHUB_REPO);
    expect(text()).toContain(JOIN_TEXTS.tokenQuestion("github.com", false, GITHUB_REPO));
    fireEvent.click(screen.getByRole("button", { name: JOIN_TEXTS.ours("github.com") }));
    await advance(0);
    expect(text()).toContain(JOIN_TEXTS.githubTokenHint);
    fireEvent.change(screen.getByLabelText(JOIN_TEXTS.tokenLabel("github.com", false)), { target: { value: " github_pat_1 " } });
    await advance(0);
    fireEvent.click(joinButton());
    await advance(0);
    expect(text()).not.toContain(GITHUB_TEXTS.signin);
    expect(bridge.callsOf("git_sync_join_space")[0]!.args).toEqual({
      args: { remote: GITHUB_REPO, token: "github_pat_1", display_name: "me" },
    });
  });

  it("counts a listing refused on the sign-in as signed out, and tells any other failure", async () => {
    setSyncBuildSettingsForTests({ githubClientId: "Iv1.0123456789abcdef" });
    githubLogin = "anna";
    bridge.on("git_sync_github_my_invitations", () => {
      throw "GitHub rejected the stored sign-in.";
    });
    await open();
    expect(text()).toContain(JOIN_TEXTS.githubSignedOut);
    cleanup();
    bridge.on("git_sync_github_my_invitations", () => {
      throw "GitHub is limiting requests for now.";
    });
    await open();
    expect(text()).toContain("Could not list your invitations: GitHub is limiting requests for now.");
  });
});

describe("another https host", () => {
  it("asks the server 300 ms after the address changes, and asks before any token field", async () => {
    await open();
    await type("https://git.example.com/team/p.git");
    await advance(299);
    expect(bridge.callsOf("git_sync_gitlab_account")).toHaveLength(0);
    expect(joinButton().disabled).toBe(true);
    await advance(1);
    expect(bridge.callsOf("git_sync_gitlab_account")[0]!.args).toEqual({ args: { host: "https://git.example.com", need: "sync" } });
    expect(text()).toContain(
      "Zelt needs a token for git.example.com to reach the team's repository at https://git.example.com/team/p.git. Only go on if you know git.example.com is where your team keeps it: a token works like your password there.",
    );
    expect(document.querySelector("input[type=password]")).toBeNull();
    expect(joinButton().disabled).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: JOIN_TEXTS.notOurs }));
    expect(field().value).toBe("");
    expect(text()).toContain(JOIN_TEXTS.declined);
    expect(document.querySelector("input[type=password]")).toBeNull();

    await type("https://git.example.com/team/p.git");
    await advance(300);
    fireEvent.click(screen.getByRole("button", { name: "Yes, git.example.com is ours" }));
    const token = screen.getByLabelText("Token for this repository") as HTMLInputElement;
    expect(token.type).toBe("password");
    expect(token.placeholder).toBe("Token for this repository");
    expect(screen.queryByText(JOIN_TEXTS.createToken)).toBeNull();
    fireEvent.change(token, { target: { value: ` ${TOKEN} ` } });
    fireEvent.click(joinButton());
    await advance(0);
    expect(bridge.callsOf("git_sync_join_space")[0]!.args).toEqual({ args: { remote: "https://git.example.com/team/p.git", token: TOKEN, display_name: "me" } });
    expect(commands()).not.toContain("git_sync_gitlab_sign_in");
  });

  it("signs in to a GitLab server with its token, joins without it, and hands the invitation's case to the landing", async () => {
    const link = invitationLink("https://git.example.com/service/zelt.git", { kind: "case", id: CASE }, true)!;
    await open(link);
    await advance(300);
    expect(text()).toContain(JOIN_TEXTS.sourceInvitationToken("git.example.com"));
    expect(text()).toContain("to reach the team's project at https://git.example.com/service/zelt.git. Only go on if you know git.example.com is your team's GitLab:");
    fireEvent.click(screen.getByRole("button", { name: "Yes, git.example.com is ours" }));
    expect(text()).toContain(JOIN_TEXTS.tokenPageHint("git.example.com"));
    fireEvent.click(screen.getByRole("button", { name: JOIN_TEXTS.createToken }));
    expect(bridge.callsOf("plugin:shell|open")[0]!.args).toEqual({
      path: "https://git.example.com/-/user_settings/personal_access_tokens?name=Zelt&scopes=read_user,write_repository",
    });
    const token = screen.getByLabelText("Token for git.example.com") as HTMLInputElement;
    expect(token.placeholder).toBe("A personal access token");
    fireEvent.change(token, { target: { value: TOKEN } });
    fireEvent.click(joinButton());
    await advance(0);
    expect(token.value).toBe("");
    expect(bridge.callsOf("git_sync_gitlab_sign_in")[0]!.args).toEqual({
      args: { host: "https://git.example.com", token: TOKEN, need: "sync", remote: null },
    });
    expect(bridge.callsOf("git_sync_join_space")[0]!.args).toEqual({ args: { remote: "https://git.example.com/service/zelt.git", token: null, display_name: "me" } });
    expect(useLandingStore.getState().landing).toEqual({ spaceId: JOINED, target: { kind: "case", id: CASE } });
  });

  it("needs no token where this computer's sign-in is good, and says whom Zelt reaches it as", async () => {
    serverState = "ok";
    await open();
    await type("https://gitlab.example.com/team/p.git");
    await advance(300);
    expect(text()).toContain(JOIN_TEXTS.sourceAddress + " Zelt reaches it as anna on gitlab.example.com.");
    expect(screen.queryByText(JOIN_TEXTS.notOurs)).toBeNull();
    fireEvent.click(joinButton());
    await advance(0);
    expect(bridge.callsOf("git_sync_join_space")[0]!.args).toEqual({ args: { remote: "https://gitlab.example.com/team/p.git", token: null, display_name: "me" } });
  });
});

describe("a link opened from outside", () => {
  it("opens the switcher on the join dialog with the first invitation of the batch, and is taken once", async () => {
    setJoinDialog(JoinSpaceDialog);
    render(
      <QueryClientProvider client={queryClient}>
        <SpaceSwitcher />
      </QueryClientProvider>,
    );
    const stop = followInvitationLinks();
    const link = invitationLink("https://gitlab.example.com/service/zelt.git", null, true)!;
    act(() => useJoinLinkStore.getState().setLinks(["zelt://settings", link, invitationLink("https://gitlab.example.com/other.git", null, true)!]));
    await advance(0);
    expect(useSwitcherStore.getState().view).toEqual({ kind: "join", link });
    expect(field().value).toBe(link);
    expect(text()).toContain(JOIN_TEXTS.sourceInvitation);
    expect(useJoinLinkStore.getState().links).toEqual([]);
    stop();
  });
});
