// The sync's address rules and texts, as tables of cases.
import { afterEach, describe, expect, it } from "vitest";

import type { ExportReport, ImportReport, MergePlan, SyncRunReport } from "../foundation/native";
import {
  gitlabMembersPage,
  gitlabServer,
  gitlabServerOf,
  gitlabTokenPage,
  isGithubRemote,
  isGithubWebPage,
  looksLikeGitlab,
  plainHost,
  repositoryWebPage,
  shortRemote,
  usableSignIn,
} from "./addresses";
import { setSyncBuildSettingsForTests } from "./buildSettings";
import { describeKnowledge, describeMergePlan, describeRun } from "./describe";
import { defaultBundleName, formatBytes, summarizeExport, summarizeImport } from "./summaries";
import { tableLabel } from "./tableLabels";

afterEach(() => setSyncBuildSettingsForTests(null));

describe("addresses", () => {
  it.each([
    ["gitlab.Example.com", "https://gitlab.example.com"],
    ["https://GitLab.example.com//", "https://gitlab.example.com"],
    ["https://gitlab.example.com:8443/", "https://gitlab.example.com:8443"],
    ["  ", "https://gitlab.com"],
    ["", "https://gitlab.com"],
    ["https://gitlab.example.com/group", null],
    ["https://gitlab.example.com/?a=1", null],
    ["https://gitlab.example.com/#top", null],
    ["https://me@gitlab.example.com", null],
    ["https://me:pw@gitlab.example.com", null],
    ["http://gitlab.example.com", null],
    ["ftp://gitlab.example.com", null],
    ["gitlab example.com", null],
  ])("a typed GitLab server %j becomes %j", (typed, server) => {
    expect(gitlabServer(typed)).toBe(server);
  });

  it("gives the public server for an empty field as the build says", () => {
    setSyncBuildSettingsForTests({ gitlabDefaultServer: "https://127.0.0.1:9443" });
    expect(gitlabServer("")).toBe("https://127.0.0.1:9443");
  });

  it.each([
    ["https://github.com/me/zelt-sync.git", true],
    ["https://www.github.com/me/zelt-sync.git", true],
    ["https://GITHUB.com/me/zelt-sync", true],
    ["http://github.com/me/zelt-sync.git", false],
    ["https://github.com.evil.example/me/x.git", false],
    ["https://gitlab.com/me/x.git", false],
  ])("%s is on GitHub: %s", (address, on) => {
    expect(isGithubRemote(address)).toBe(on);
  });

  it("follows a GitHub web host set by the tests, port included", () => {
    setSyncBuildSettingsForTests({ githubWebHost: "127.0.0.1:8443" });
    expect(isGithubRemote("https://127.0.0.1:8443/me/x.git")).toBe(true);
    expect(isGithubRemote("https://127.0.0.1:9443/me/x.git")).toBe(false);
    expect(isGithubRemote("https://github.com/me/x.git")).toBe(false);
  });

  it.each([
    ["https://oauth2@GitLab.example.com:443/team/zelt.git", "https://gitlab.example.com"],
    ["https://git.example.com:8443/team/zelt.git", "https://git.example.com:8443"],
    ["http://gitlab.example.com/team/zelt.git", null],
    ["not an address", null],
  ])("the server of %s is %j", (address, server) => {
    expect(gitlabServerOf(address)).toBe(server);
  });

  it("tells a GitLab-looking host, a plain host and a usable sign-in", () => {
    expect(looksLikeGitlab("https://gitlab.corp.example/a/b.git")).toBe(true);
    expect(looksLikeGitlab("https://git.corp.example/a/b.git")).toBe(false);
    expect(plainHost("https://gitlab.example.com/a.git")).toBe(true);
    expect(plainHost("https://gitläb.example.com/a.git")).toBe(false);
    expect(plainHost("https://xn--gitlb-gra.example.com/a.git")).toBe(false);
    // Percent escapes in the host decode into the international name it only looks like.
    expect(plainHost("https://g%D1%96tlab.example.com/a.git")).toBe(false);
    expect(plainHost("https://user@gitlab.example.com/a.git")).toBe(true);
    expect(["ok", "unknown", "none", "refused", "scope"].map(usableSignIn)).toEqual([true, true, false, false, false]);
  });

  it.each([
    ["https://github.com/me/zelt-sync.git", "github.com/me/zelt-sync"],
    ["https://git.example.com/team/zelt.git/", "git.example.com/team/zelt"],
    ["https://git.example.com/team/zelt/", "git.example.com/team/zelt"],
    ["/srv/share/zelt", "/srv/share/zelt"],
  ])("the short form of %s is %s", (address, short) => {
    expect(shortRemote(address)).toBe(short);
  });

  it("asks GitLab for the scopes each need takes, and points at a project's members", () => {
    expect(gitlabTokenPage("https://gitlab.example.com", "manage")).toBe(
      "https://gitlab.example.com/-/user_settings/personal_access_tokens?name=Zelt&scopes=api",
    );
    expect(gitlabTokenPage("https://gitlab.example.com", "sync")).toBe(
      "https://gitlab.example.com/-/user_settings/personal_access_tokens?name=Zelt&scopes=read_user,write_repository",
    );
    expect(gitlabMembersPage("https://oauth2@gitlab.example.com/service/vienna/zelt-team-x.git")).toBe(
      "https://gitlab.example.com/service/vienna/zelt-team-x/-/project_members",
    );
  });

  it("opens only https pages: the repository without .git, a sign-in page only on GitHub", () => {
    expect(repositoryWebPage("https://git@github.com/me/zelt-sync.git")).toBe("https://github.com/me/zelt-sync");
    expect(repositoryWebPage("http://git.example.com/me/zelt.git")).toBeNull();
    expect(repositoryWebPage("/srv/share")).toBeNull();
    expect(isGithubWebPage("https://github.com/login/device")).toBe(true);
    expect(isGithubWebPage("http://github.com/login/device")).toBe(false);
    expect(isGithubWebPage("https://github.com.evil.example/login/device")).toBe(false);
    expect(isGithubWebPage("https://evil.example/login/device")).toBe(false);
  });
});

describe("sizes, names and labels", () => {
  it.each([
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1024 * 1024, "1.0 MB"],
    [1024 * 1024 * 1024, "1.00 GB"],
    [5 * 1024 * 1024 + 300 * 1024, "5.3 MB"],
  ])("%i bytes read %s", (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });

  it("names a bundle after the local time", () => {
    expect(defaultBundleName(new Date(2026, 2, 7, 9, 5))).toBe("zelt-bundle-2026-03-07-0905.zip");
  });

  it("labels the synced tables in the user's words and others by their name", () => {
    expect(tableLabel("investigations")).toBe("Cases");
    expect(tableLabel("kb_nodes")).toBe("Knowledge nodes");
    expect(tableLabel("labels")).toBe("labels");
  });
});

describe("descriptions", () => {
  it.each([
    [{ nodes: 1, documents: 1, cases: 1 }, "1 node, 1 manual, 1 case"],
    [{ nodes: 0, documents: 2, cases: 0 }, "0 nodes, 2 manuals, 0 cases"],
    [{ nodes: 12345, documents: 1200, cases: 3 }, "12,345 nodes, 1,200 manuals, 3 cases"],
  ])("knowledge %j reads %s", (counts, text) => {
    expect(describeKnowledge(counts)).toBe(text);
  });

  const run = (parts: Partial<SyncRunReport> & { im?: Partial<ImportReport>; ex?: Partial<ExportReport> }): SyncRunReport =>
    ({
      committed: false,
      pushed: false,
      commit: null,
      import: parts.im ? (parts.im as ImportReport) : null,
      export: (parts.ex ?? { records: 4 }) as ExportReport,
      ...parts,
    }) as SyncRunReport;

  it.each([
    [run({}), "nothing new", "none"],
    [run({ im: { inserted: 1, updated: 2, tombstones_applied: 1 } }), "1 item added, 2 items updated, 1 item removed", "in"],
    [
      run({ im: { workspace_added: 2, workspace_updated: 1, workspace_removed: 3, documents_copied: 1, conflicts: 2 } }),
      "2 notes added, 1 note updated, 3 notes removed, 1 manual copied, 2 things to decide",
      "in",
    ],
    [run({ im: { inserted: 1200 } }), "1,200 items added", "in"],
    [run({ committed: true, pushed: true }), "your changes sent", "out"],
    [run({ committed: true, pushed: false }), "your changes are kept here, not sent yet", "none", true],
    [run({ im: { conflicts: 1 }, committed: true, pushed: true }), "1 thing to decide; your changes sent", "both"],
    [run({ im: { inserted: 3 }, committed: true }), "3 items added; your changes are kept here, not sent yet", "in", true],
    [run({ im: { inserted: 0, updated: 0 } }), "nothing new", "none"],
    [run({ committed: true, pushed: true, commit: "ab".repeat(20), ex: { records: 0 } }), "nothing new", "none"],
    // An earlier commit that again did not get through: nothing new of this run's, but still not sent.
    [
      run({ warnings: ["Push failed; the commit is kept and pushed next time. Push rejected: a Push rejected: b"] }),
      "your changes are kept here, not sent yet",
      "none",
      true,
    ],
  ])("a run reads %#", (report, text, direction, unsent = false) => {
    expect(describeRun(report)).toEqual({ text, direction, unsent });
  });

  const plan = (p: Partial<MergePlan>): MergePlan => ({
    keep: "a",
    drop: "b",
    nodes_removed: 0,
    nodes_matched: 0,
    case_refs_repointed: 0,
    case_refs_dropped: 0,
    links_repointed: 0,
    links_dropped: 0,
    reviews_repointed: 0,
    reviews_dropped: 0,
    teaching_repointed: 0,
    teaching_cleared: 0,
    unmatched: [],
    ...p,
  });

  it.each([
    [plan({ nodes_removed: 12 }), "12 nodes of the other read go."],
    [
      plan({ nodes_removed: 12, case_refs_repointed: 3, links_repointed: 2, reviews_dropped: 1, teaching_cleared: 1 }),
      "12 nodes of the other read go; 5 references move to matching nodes; 2 references have no match and are dropped.",
    ],
    [
      plan({ nodes_removed: 2, links_dropped: 2, unmatched: ["Seal", "Pump"] }),
      "2 nodes of the other read go; 2 references have no match and are dropped. Without a match: Seal; Pump.",
    ],
    [
      plan({ nodes_removed: 9, links_dropped: 6, unmatched: ["a", "b", "c", "d", "e", "f"] }),
      "9 nodes of the other read go; 6 references have no match and are dropped. Without a match: a; b; c; d; e; and more.",
    ],
  ])("a merge plan reads %#", (p, text) => {
    expect(describeMergePlan(p)).toBe(text);
  });
});

describe("bundle summaries", () => {
  const lines = (l: { label: string; value: string }[]) => l.map((x) => `${x.label}: ${x.value}`);

  it("lists an export, with the files not found only when some are missing", () => {
    const exported = {
      records: 1234,
      documents: 3,
      figures: 7,
      attachments: 1,
      workspace_files: 12,
      tombstones: 2,
      bytes: 2048,
      missing_files: [],
    } as unknown as ExportReport;
    expect(lines(summarizeExport(exported))).toEqual([
      "Records: 1,234",
      "Documents: 3",
      "Figures: 7",
      "Chat attachments: 1",
      "Workspace files: 12",
      "Deletions carried: 2",
      "Size: 2 KB",
    ]);
    expect(lines(summarizeExport({ ...exported, missing_files: ["a.pdf", "b.pdf"] })).at(-1)).toBe("Files not found here: 2");
  });

  const imported = (p: Partial<ImportReport>): ImportReport =>
    ({
      inserted: 5,
      updated: 2,
      unchanged: 10,
      files_present: 3,
      workspace_unchanged: 1,
      kept_local: 1,
      tombstones_applied: 0,
      documents_copied: 2,
      workspace_added: 1,
      workspace_updated: 0,
      workspace_kept_both: 0,
      workspace_removed: 0,
      orphans_dropped: {},
      edits_kept_over_delete: 0,
      merged: 0,
      conflicts: 0,
      dropped_columns: {},
      ...p,
    }) as ImportReport;

  it("lists an import, its rarer lines only above 0", () => {
    expect(lines(summarizeImport(imported({})))).toEqual([
      "Records added: 5",
      "Records updated: 2",
      "Already up to date: 14",
      "Kept this machine’s version: 1",
      "Deletions applied: 0",
      "Documents copied: 2",
      "Workspace files added: 1",
      "Workspace files updated: 0",
    ]);
    expect(
      lines(
        summarizeImport(
          imported({
            workspace_kept_both: 1,
            workspace_removed: 2,
            orphans_dropped: { kb_links: 2, kb_reviews: 1 },
            edits_kept_over_delete: 1,
            merged: 4,
            conflicts: 2,
            dropped_columns: { kb_nodes: ["shine", "gloss"], investigations: ["mood"] },
          }),
        ),
      ).slice(8),
    ).toEqual([
      "Workspace files kept as two versions: 1",
      "Workspace files removed: 2",
      "Left out (outside your organization): 3",
      "Edits kept over a deletion: 1",
      "Merged field by field: 4",
      "Conflicts to review: 2",
      "Fields from a newer Zelt skipped: 3",
    ]);
  });
});
