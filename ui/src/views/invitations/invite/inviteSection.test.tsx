// The owner's invite section against the fake bridge: the link and its
// message where the repository can carry invitations, the four reasons where
// it cannot, the GitHub invite with its note and this computer's invited
// list, every answer GitLab gives to an add, the token with the api scope
// asked for and the same add tried again, and the e-mails GitLab waits on.
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import type { GitConfig } from "../../../foundation/native";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { githubInviteMessage, invitationLink, invitationMessage, setJoinPageForTests } from "../../../invitations";
import { TEAM } from "../../../test/fixtures";
import { invitedHere } from "../../spaces/members/removeAccess";
import { configOf, renderWithQueries } from "../../sync/testing";
import { INVITE_TEXTS } from "../invitationTexts";
import { InviteSection } from "./InviteSection";

const GITLAB = "https://gitlab.example.com/service/zelt-etch.git";
const GITHUB = "https://github.com/acme/zelt-etch.git";
let bridge: FakeBridge;
let copied: string[];

beforeEach(() => {
  setJoinPageForTests("https://zelt.example.org/join");
  localStorage.clear();
  copied = [];
  Object.defineProperty(navigator, "clipboard", {
    value: { writeText: vi.fn(async (t: string) => void copied.push(t)) },
    configurable: true,
  });
  bridge = installFakeBridge();
  bridge
    .on("git_sync_gitlab_invitations_sent", () => [])
    .on("git_sync_github_invitations_sent", () => [])
    .on("git_sync_github_invite", ({ args }) => ({ status: "invited", login: args.login, repository: "acme/zelt-etch" }));
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  queryClient.clear();
  setJoinPageForTests(null);
});

async function show(config: GitConfig) {
  bridge.on("git_sync_config", () => ({ config, has_token: true }));
  renderWithQueries(<InviteSection spaceId={TEAM} spaceName="Etch team" config={config} />);
  await screen.findByText(INVITE_TEXTS.heading);
}
const text = () => document.body.textContent ?? "";
async function send(label: string, who: string, button: string) {
  fireEvent.change(screen.getByLabelText(label), { target: { value: ` ${who} ` } });
  await act(async () => fireEvent.click(screen.getByRole("button", { name: button })));
}

describe("the invitation link", () => {
  it.each([
    ["GitLab", configOf({ remote: GITLAB, host_kind: "gitlab" }), true, INVITE_TEXTS.gitlabNote],
    ["GitHub", configOf({ remote: GITHUB, host_kind: "github" }), false, INVITE_TEXTS.githubNote],
  ])("on %s shows the link and copies the message that carries it", async (_host, config, gitlab, note) => {
    await show(config);
    const link = invitationLink(config.remote, null, gitlab)!;
    expect(screen.getByText(link)).toBeTruthy();
    expect(text()).toContain(note);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: INVITE_TEXTS.copy })));
    expect(copied).toEqual([invitationMessage("Etch team", link, null)]);
    expect(screen.getByRole("button", { name: "Copied" })).toBeTruthy();
  });

  it.each([
    ["", "other", "Etch team syncs nowhere yet, so there is no link to send: a link carries where the team keeps its memory."],
    ["http://git.example.com/t.git", "other", "Etch team's address starts with http://, which would send a token unprotected, so Zelt no longer syncs it and there is no link to send."],
    ["/srv/share/etch", "share", "Etch team still points at a shared folder, which Zelt no longer syncs through, so there is no link to send."],
    ["https://git.example.com/t.git", "other", "Etch team is on a host Zelt cannot ask who is in it, so there is no link to send: a team lives where its people are managed."],
  ])("a repository at %o (%s) says why there is no link, and what to do", async (remote, host_kind, reason) => {
    await show(configOf({ remote, host_kind }));
    expect(text()).toContain(reason + INVITE_TEXTS.connectFirst);
    expect(screen.queryByRole("button", { name: INVITE_TEXTS.copy })).toBeNull();
    expect(screen.queryByLabelText(INVITE_TEXTS.githubField)).toBeNull();
    expect(screen.queryByLabelText(INVITE_TEXTS.gitlabField)).toBeNull();
  });
});

describe("inviting on GitHub", () => {
  it("invites the account, adds it to this computer's invited list and gives the note to send", async () => {
    await show(configOf({ remote: GITHUB, host_kind: "github" }));
    await send(INVITE_TEXTS.githubField, "ana-gh", INVITE_TEXTS.invite);
    expect(bridge.callsOf("git_sync_github_invite")[0]!.args).toEqual({ args: { org_id: TEAM, login: "ana-gh" } });
    expect(text()).toContain("GitHub sent ana-gh an invitation to acme/zelt-etch. Send them this:");
    expect(text()).toContain(githubInviteMessage("Etch team", "acme/zelt-etch"));
    expect(invitedHere(TEAM)).toEqual(["ana-gh"]);
    expect((screen.getByLabelText(INVITE_TEXTS.githubField) as HTMLInputElement).value).toBe("");

    bridge.on("git_sync_github_invite", () => ({ status: "member", login: "Ana-GH", repository: "acme/zelt-etch" }));
    await send(INVITE_TEXTS.githubField, "Ana-GH", INVITE_TEXTS.invite);
    expect(text()).toContain("Ana-GH already has access to acme/zelt-etch. Send them this, so they join in Zelt:");
    expect(invitedHere(TEAM)).toEqual(["ana-gh"]);
  });

  it("shows GitHub's refusal in red and keeps what was typed", async () => {
    bridge.on("git_sync_github_invite", () => {
      throw "GitHub knows no account nobody-here, or this GitHub account cannot invite people to acme/zelt-etch.";
    });
    await show(configOf({ remote: GITHUB, host_kind: "github" }));
    await send(INVITE_TEXTS.githubField, "nobody-here", INVITE_TEXTS.invite);
    expect(screen.getByRole("alert").textContent).toContain("GitHub knows no account nobody-here");
    expect((screen.getByLabelText(INVITE_TEXTS.githubField) as HTMLInputElement).value).toBe(" nobody-here ");
    expect(invitedHere(TEAM)).toEqual([]);
  });
});

describe("adding people on GitLab", () => {
  it.each([
    ["added", "ana can reach service/zelt-etch on GitLab now."],
    ["member", "ana can already reach service/zelt-etch on GitLab."],
    ["raised", "ana was in service/zelt-etch without the right to send to it. Zelt made them a Maintainer, which syncing needs."],
    ["waiting", "GitLab invited ana to service/zelt-etch before, and is still waiting for them to accept."],
    [
      "known",
      "The GitLab account with ana is already in service/zelt-etch. If they cannot sync, add them here by their GitLab username: Zelt then makes them a Maintainer.",
    ],
    ["invited", "If ana has a GitLab account, they are in service/zelt-etch now. If not, GitLab emailed them an invitation to accept first."],
    ["something-new", "If ana has a GitLab account, they are in service/zelt-etch now. If not, GitLab emailed them an invitation to accept first."],
  ])("the answer %s reads as it says", async (status, said) => {
    bridge.on("git_sync_gitlab_invite", ({ args }) => ({ status, who: args.who, project: "service/zelt-etch" }));
    await show(configOf({ remote: GITLAB, host_kind: "gitlab" }));
    expect(text()).toContain(INVITE_TEXTS.gitlabHint);
    await send(INVITE_TEXTS.gitlabField, "ana", INVITE_TEXTS.add);
    expect(bridge.callsOf("git_sync_gitlab_invite")[0]!.args).toEqual({ args: { org_id: TEAM, who: "ana" } });
    expect(screen.getByRole("status").textContent).toBe(said);
  });

  it("asks for a token with the api scope when the stored one lacks it, then adds the same person again", async () => {
    let scoped = false;
    bridge
      .on("git_sync_gitlab_invite", ({ args }) => {
        if (!scoped)
          throw 'Making a project or adding people on GitLab needs a token with the api scope. The "Create one on GitLab" link makes one with it ticked.';
        return { status: "added", who: args.who, project: "service/zelt-etch" };
      })
      .on("git_sync_gitlab_sign_in", ({ args }) => {
        scoped = true;
        return { host: args.host, username: "owner", state: "ok" };
      });
    await show(configOf({ remote: GITLAB, host_kind: "gitlab" }));
    await send(INVITE_TEXTS.gitlabField, "ana@example.com", INVITE_TEXTS.add);
    expect(text()).toContain("Adding people on GitLab needs a token for gitlab.example.com with the api scope");
    fireEvent.change(screen.getByLabelText("A token for gitlab.example.com with the api scope"), { target: { value: "glpat-api-0042" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Use this token" })));
    expect(bridge.callsOf("git_sync_gitlab_sign_in")[0]!.args).toEqual({
      args: { host: "https://gitlab.example.com", token: "glpat-api-0042", need: "manage", remote: null },
    });
    await waitFor(() => expect(bridge.callsOf("git_sync_gitlab_invite").map((c) => c.args)).toHaveLength(2));
    expect(bridge.callsOf("git_sync_gitlab_invite")[1]!.args).toEqual({ args: { org_id: TEAM, who: "ana@example.com" } });
    expect((await screen.findByRole("status")).textContent).toBe("ana@example.com can reach service/zelt-etch on GitLab now.");
  });

  it("lists the e-mails GitLab is still waiting on, with when they were invited", async () => {
    const twoHoursAgo = new Date(Date.now() - 2 * 3600_000 - 60_000).toISOString();
    bridge.on("git_sync_gitlab_invitations_sent", () => [{ email: "lea@example.com", created_at: twoHoursAgo }]);
    await show(configOf({ remote: GITLAB, host_kind: "gitlab" }));
    expect(await screen.findByText(INVITE_TEXTS.waitingHeading)).toBeTruthy();
    expect(screen.getByText("lea@example.com")).toBeTruthy();
    expect(screen.getByText("invited 2 h ago")).toBeTruthy();
  });
});
