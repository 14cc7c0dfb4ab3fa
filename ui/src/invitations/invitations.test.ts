// The invitation link both ways, the messages that carry it, whether a space
// can carry invitations, the GitHub repository match and the version rule.
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import type { GitConfig } from "../foundation/native";
import { DEFAULT_GIT_CONFIG } from "../sync/gitConfig";
import {
  compareVersions,
  githubInviteMessage,
  invitationLink,
  invitationMessage,
  inviteReach,
  isOlderThan,
  joinNames,
  parseInvitationLink,
  readJoinText,
  sameRepository,
  setJoinPageForTests,
  type HandOverMoment,
} from ".";

const PAGE = "https://zelt.example.org/join";
const REPO = "https://gitlab.example.com/service/zelt-memory.git";
const CASE = "0f8fad5b-d9cb-469f-a165-70867728950e";

beforeEach(() => setJoinPageForTests(PAGE));
afterEach(() => setJoinPageForTests(null));

const link = (query: string) => `${PAGE}#${query}`;
const a = (address: string) => `a=${encodeURIComponent(address)}`;

describe("the invitation link", () => {
  it("is the join page, '#' and a query with the address, the target and g=1 for GitLab", () => {
    expect(invitationLink(`  ${REPO} `, null, false)).toBe(link(new URLSearchParams({ a: REPO }).toString()));
    expect(invitationLink(REPO, { kind: "machine", key: "ETCH-200" }, true)).toBe(
      link(new URLSearchParams({ a: REPO, m: "ETCH-200", g: "1" }).toString()),
    );
    expect(invitationLink(REPO, { kind: "case", id: CASE.toUpperCase() }, false)).toBe(
      link(new URLSearchParams({ a: REPO, c: CASE }).toString()),
    );
  });

  it("leaves out a target that does not pass its pattern, and carries no address it cannot", () => {
    expect(invitationLink(REPO, { kind: "case", id: "not-a-case" }, false)).toBe(link(new URLSearchParams({ a: REPO }).toString()));
    expect(invitationLink(REPO, { kind: "machine", key: "-lead" }, false)).toBe(link(new URLSearchParams({ a: REPO }).toString()));
    expect(invitationLink("https://host/a\nb", null, false)).toBeNull();
    expect(invitationLink("https://h/" + "x".repeat(2049 - 10), null, false)).toBeNull();
    expect(invitationLink("   ", null, false)).toBeNull();
  });

  const m128 = "M" + "a1_.-".repeat(25) + "xy";
  it.each([
    ["a plain link", link(a(REPO)), { address: REPO, target: null, gitlab: false }],
    ["a case id in upper case comes back in lower case", link(`${a(REPO)}&c=${CASE.toUpperCase()}`), { address: REPO, target: { kind: "case", id: CASE }, gitlab: false }],
    ["a bad case id is dropped and the address still joins", link(`${a(REPO)}&c=12345`), { address: REPO, target: null, gitlab: false }],
    ["a machine key of 128 characters", link(`${a(REPO)}&m=${m128}`), { address: REPO, target: { kind: "machine", key: m128 }, gitlab: false }],
    ["a machine key of 129 characters is dropped", link(`${a(REPO)}&m=${m128}z`), { address: REPO, target: null, gitlab: false }],
    ["a machine key with a bad first character is dropped", link(`${a(REPO)}&m=_etch`), { address: REPO, target: null, gitlab: false }],
    ["g=1 says GitLab", link(`${a(REPO)}&g=1`), { address: REPO, target: null, gitlab: true }],
    ["g=true does not", link(`${a(REPO)}&g=true`), { address: REPO, target: null, gitlab: false }],
    ["an extra token member is ignored", link(`${a(REPO)}&token=glpat-secret`), { address: REPO, target: null, gitlab: false }],
    ["the part after the first '#' is read", `zelt://join#${a(REPO)}#more`, { address: `${REPO}#more`, target: null, gitlab: false }],
    ["a line break in the address: no invitation", link(a("https://host/a\nb")), null],
    ["an address of 2,049 characters: no invitation", link(a("https://h/" + "x".repeat(2049 - 10))), null],
    ["no '#': no invitation", `${PAGE}?${a(REPO)}`, null],
  ])("%s", (_name, text, expected) => {
    expect(parseInvitationLink(text)).toEqual(expected);
  });

  it("round-trips every target with the GitLab flag", () => {
    for (const target of [null, { kind: "case", id: CASE } as const, { kind: "machine", key: "cvd.3" } as const])
      for (const gitlab of [false, true]) expect(parseInvitationLink(invitationLink(REPO, target, gitlab)!)).toEqual({ address: REPO, target, gitlab });
    expect(parseInvitationLink(link(a("https://h/" + "x".repeat(2048 - 10))))?.address).toHaveLength(2048);
  });

  it("reads a typed text as an invitation, one missing its address, or a plain address", () => {
    expect(readJoinText("  ")).toEqual({ kind: "empty" });
    expect(readJoinText(link(a(REPO))).kind).toBe("invitation");
    expect(readJoinText("zelt://join")).toEqual({ kind: "missing" });
    expect(readJoinText("ZELT://join#c=" + CASE)).toEqual({ kind: "missing" });
    expect(readJoinText(`${PAGE}#${a("https://host/a\nb")}`)).toEqual({ kind: "missing" });
    expect(readJoinText(` ${REPO} `)).toEqual({ kind: "address", address: REPO });
  });
});

describe("the messages", () => {
  const withTarget = invitationLink(REPO, { kind: "case", id: CASE }, true)!;
  const without = invitationLink(REPO, null, true)!;
  const moments: [HandOverMoment, string, string][] = [
    [{ kind: "stuck_case", caseId: CASE, title: "RF drift", equipmentKey: null }, 'Could you look at the case "RF drift"?', " Opening the link takes you to it."],
    [{ kind: "solved_case", caseId: CASE, title: "RF drift", equipmentKey: null }, 'Have a look at how we solved "RF drift".', " Opening the link takes you to the case."],
    [{ kind: "machine", equipmentKey: "ETCH-200", name: "Etch 200" }, "I am handing Etch 200 over to you: its manuals, what Zelt knows about it, and its cases.", " Opening the link takes you to it."],
  ];
  const OPENING = "I have added you to Etch team in Zelt, where we keep what we know about our machines.";
  const CLOSING = "Open that on the computer you want to use it from. If you do not have Zelt yet, the page offers it.";

  it("without a moment: the opening, the link and the closing, between empty lines", () => {
    expect(invitationMessage("Etch team", without, null)).toBe([OPENING, "", without, "", CLOSING].join("\n"));
  });

  it.each(moments)("names the moment, and where the link lands when it carries a target: %o", (moment, sentence, lands) => {
    expect(invitationMessage("Etch team", withTarget, moment)).toBe([`${OPENING} ${sentence}${lands}`, "", withTarget, "", CLOSING].join("\n"));
    expect(invitationMessage("Etch team", without, moment)).toBe([`${OPENING} ${sentence}`, "", without, "", CLOSING].join("\n"));
  });

  it("the GitHub note adds the repository's address when it is known", () => {
    const base =
      'I added you to our team space "Etch team" in Zelt. Open Zelt, choose "Join a team space" at the top of the sidebar and sign in with GitHub: the invitation is listed there.';
    expect(githubInviteMessage("Etch team", null)).toBe(base);
    expect(githubInviteMessage("Etch team", "acme/zelt-etch")).toBe(`${base} If it is not listed, paste this address there: https://github.com/acme/zelt-etch`);
  });
});

describe("the rules beside the views", () => {
  const config = (remote: string, host_kind = "other"): GitConfig => ({ ...DEFAULT_GIT_CONFIG, remote, host_kind });
  it.each([
    [null, { reach: null, blocked: "nowhere" }],
    [config(""), { reach: null, blocked: "nowhere" }],
    [config("http://git.example.com/t.git"), { reach: null, blocked: "http" }],
    [config("/mnt/share/team", "share"), { reach: null, blocked: "folder" }],
    [config("https://www.github.com/acme/zelt.git", "github"), { reach: "github", blocked: null }],
    [config("https://git.example.com/t.git", "gitlab"), { reach: "gitlab", blocked: null }],
    [config("https://gitlab.example.com/t.git"), { reach: "gitlab", blocked: null }],
    [config("https://git.example.com/t.git"), { reach: "token", blocked: "other_host" }],
  ])("a repository at %o can carry invitations: %o", (given, expected) => {
    expect(inviteReach(given)).toEqual(expected);
  });

  it("matches a GitHub repository without a trailing '/' and '.git', in lower case, with www dropped", () => {
    expect(sameRepository("https://github.com/Acme/Zelt-Etch.git", "https://www.github.com/acme/zelt-etch/")).toBe(true);
    expect(sameRepository("https://github.com/acme/zelt-etch", "https://github.com/acme/zelt-etch-2")).toBe(false);
    expect(sameRepository("https://github.com/acme/zelt", "https://gitlab.com/acme/zelt")).toBe(false);
  });

  it("compares versions part by part", () => {
    expect(compareVersions("0.1.115", "0.1.116")).toBeLessThan(0);
    expect(compareVersions("0.1.116", "0.1.116")).toBe(0);
    expect(compareVersions("0.2", "0.1.116")).toBeGreaterThan(0);
    expect(compareVersions("0.1.99", "0.1.116")).toBeLessThan(0);
    expect(compareVersions("0.1.116-beta.1", "0.1.116")).toBe(0);
    expect(compareVersions("unknown", "0.1.116")).toBeNull();
    expect([isOlderThan("0.1.115", "0.1.116"), isOlderThan("0.1.116", "0.1.116"), isOlderThan(null, "0.1.116"), isOlderThan("x", "0.1.116")]).toEqual([
      true,
      false,
      false,
      false,
    ]);
  });

  it("joins names with ', ' and a last 'and' or 'or'", () => {
    expect([joinNames([], "and"), joinNames(["A"], "or"), joinNames(["A", "B"], "or"), joinNames(["A", "B", "C"], "and")]).toEqual(["", "A", "A or B", "A, B and C"]);
  });
});
