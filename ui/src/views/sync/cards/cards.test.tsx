// The questions and cards of the panel: the join choice, a repository started
// over elsewhere, a conflict, and a file read twice.
import { act, cleanup, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import type { DuplicateGroup, SyncConflict } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { SYNC_SPACE_DEFAULTS, useSyncStore } from "../../../foundation/stores/syncStore";
import { TEAM } from "../../../test/fixtures";
import { TEAM_NOTE } from "../../common/ConfirmButton";
import { formatDateTime } from "../../../foundation/data/conventions/ago";
import { StartedOverChoice } from "../choices/StartedOverChoice";
import { SyncJoinChoice } from "../choices/SyncJoinChoice";
import * as T from "../syncTexts";
import { renderWithQueries } from "../testing";
import { ConflictCard } from "./ConflictCard";
import { DuplicateReadCard, rankReads } from "./DuplicateReadCard";

let bridge: FakeBridge;
const flush = () => act(() => new Promise((r) => setTimeout(r, 0)));
const click = async (name: string, scope: HTMLElement = document.body) => {
  fireEvent.click(within(scope).getByRole("button", { name }));
  await flush();
  await flush();
};
const text = () => document.body.textContent ?? "";
const counts = (nodes: number, documents: number, cases: number, shared = 0) => ({ nodes, documents, cases, machines: 1, shared_documents: shared });

beforeEach(() => {
  bridge = installFakeBridge();
  bridge
    .on("git_sync_join", () => ({ needs_choice: false, remote: null, local: null, report: { mode: "sync" } }))
    .on("git_sync_status", () => ({ config: null, has_token: true, machine: null, machines: [] }))
    .on("sync_history", () => [])
    .on("sync_conflicts", () => [])
    .on("kb_duplicates", () => []);
  useSpaceStore.getState().setCurrentSpace(TEAM, "team");
  useSyncStore.setState({ ...SYNC_SPACE_DEFAULTS, statuses: {} });
  queryClient.clear();
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
});

describe("the join choice", () => {
  it("recommends what is in sync when manuals are shared, and asks before it replaces", async () => {
    useSyncStore.getState().setJoinChoice({ space: TEAM, remote: counts(1200, 3, 1), local: counts(40, 1, 0, 1) });
    renderWithQueries(<SyncJoinChoice space={TEAM} remote={counts(1200, 3, 1)} local={counts(40, 1, 0, 1)} computers={["Bench", "Field laptop"]} />);
    expect(text()).toContain("Bench and Field laptop already has knowledge in sync");
    expect(text()).toContain("In sync: 1,200 nodes, 3 manuals, 1 case.");
    expect(text()).toContain("On this laptop: 40 nodes, 1 manual, 0 cases, and one of its manuals is a file Bench and Field laptop already read.");
    await click("Use what is in sync, recommended");
    expect(within(screen.getByRole("alertdialog")).getByText(T.JOIN_REPLACE_QUESTION)).toBeTruthy();
    await click("Use what is in sync", screen.getByRole("alertdialog"));
    expect(bridge.callsOf("git_sync_join").map((c) => c.args)).toEqual([{ args: { org_id: TEAM, mode: "replace" } }]);
    expect(useSyncStore.getState().joinChoice).toBeNull();
    expect(useSyncStore.getState().lastCycle).toEqual({ mode: "sync" });
  });

  it("recommends keeping both when nothing is shared, which it does without asking", async () => {
    renderWithQueries(<SyncJoinChoice space={TEAM} remote={counts(5, 1, 0)} local={counts(7, 2, 1, 0)} computers={[]} />);
    expect(text()).toContain("your other laptop already has knowledge in sync");
    expect(text()).toContain("On this laptop: 7 nodes, 2 manuals, 1 case.");
    expect(screen.getByRole("button", { name: "Use what is in sync" })).toBeTruthy();
    await click("Keep both, recommended");
    expect(bridge.callsOf("git_sync_join").map((c) => c.args)).toEqual([{ args: { org_id: TEAM, mode: "add" } }]);
  });

  it("counts several shared manuals", () => {
    renderWithQueries(<SyncJoinChoice space={TEAM} remote={counts(5, 4, 0)} local={counts(7, 4, 1, 3)} computers={["Bench"]} />);
    expect(text()).toContain(", and 3 of its manuals are files Bench already read.");
  });
});

describe("a repository started over elsewhere", () => {
  it.each([
    [true, "Make this laptop a copy of Bench? What this laptop holds of the team space goes: knowledge, machine model, cases, notes and files. Your chats stay. Earlier versions kept on this laptop stay in Versions."],
    [false, "Make this laptop a copy of Bench? Everything of yours on this laptop goes: knowledge, machine model, cases, chats, notes and files. Earlier versions kept on this laptop stay in Versions."],
  ])("asks the team space %s before making this laptop a copy", async (team, question) => {
    renderWithQueries(<StartedOverChoice space={TEAM} computer="Bench" team={team} />);
    expect(text()).toContain("Bench started the repository over");
    expect(text()).toContain("What is in sync is now exactly what Bench has. Choose what this laptop does.");
    await click("Make this laptop a copy of Bench");
    expect(within(screen.getByRole("alertdialog")).getByText(question)).toBeTruthy();
    await click("Make it a copy", screen.getByRole("alertdialog"));
    expect(bridge.callsOf("git_sync_join").map((c) => c.args)).toEqual([{ args: { org_id: TEAM, mode: "mirror" } }]);
  });

  it("keeps this laptop's work and adds it", async () => {
    renderWithQueries(<StartedOverChoice space={TEAM} computer="Bench" team />);
    await click("Keep this laptop’s work and add it");
    expect(bridge.callsOf("git_sync_join").map((c) => c.args)).toEqual([{ args: { org_id: TEAM, mode: "add" } }]);
  });
});

describe("a conflict", () => {
  const conflict = (kept: "local" | "remote", more: Partial<SyncConflict> = {}): SyncConflict => ({
    id: "c-1",
    table_name: "investigations",
    record_id: "case-1",
    kept,
    remote_machine: "m-2",
    created_at: "2026-03-10T10:00:00Z",
    local_title: "Chamber leak",
    remote_title: "Chamber leak (field)",
    local_ts: "2026-03-10T09:30:00.000Z",
    remote_ts: "2026-03-10T09:00:00.000Z",
    ...more,
  });

  it("says whose version Zelt kept, and restores the other one after asking", async () => {
    bridge.on("sync_resolve_conflict", () => null);
    const settled = vi.fn();
    renderWithQueries(<ConflictCard conflict={conflict("local")} computer="Field laptop" onSettled={settled} />);
    expect(text()).toContain('Two versions of "Chamber leak"');
    expect(text()).toContain(
      `Cases, changed on this laptop and on Field laptop. Zelt kept this laptop’s version (the newer one, ${formatDateTime("2026-03-10T09:30:00.000Z")}).`,
    );
    await click("Use the other version");
    expect(
      within(screen.getByRole("alertdialog")).getByText(
        "Use the other version instead? Field laptop’s version becomes the current one and goes to your other laptops.",
      ),
    ).toBeTruthy();
    await click("Use the other version", screen.getByRole("alertdialog"));
    expect(bridge.callsOf("sync_resolve_conflict").map((c) => c.args)).toEqual([{ args: { id: "c-1", action: "restore" } }]);
    expect(settled).toHaveBeenCalledWith("restore");
  });

  it("names the other computer's version when it was kept, and agrees with Fine", async () => {
    bridge.on("sync_resolve_conflict", () => null);
    renderWithQueries(<ConflictCard conflict={conflict("remote", { remote_ts: null, table_name: "labels" })} computer={null} onSettled={() => {}} />);
    expect(text()).toContain('Two versions of "Chamber leak (field)"');
    expect(text()).toContain("labels, changed on this laptop and on your other laptop. Zelt kept your other laptop’s version.");
    await click("Fine");
    expect(bridge.callsOf("sync_resolve_conflict").map((c) => c.args)).toEqual([{ args: { id: "c-1", action: "keep" } }]);
  });

  it("shows a failed resolve in its own words", async () => {
    bridge.on("sync_resolve_conflict", () => {
      throw "The conflict is already resolved";
    });
    renderWithQueries(<ConflictCard conflict={conflict("local")} computer="Field laptop" onSettled={() => {}} />);
    await click("Fine");
    expect(screen.getByRole("alert").textContent).toBe("The conflict is already resolved");
  });
});

describe("a file read twice", () => {
  const group: DuplicateGroup = {
    file_hash: "h1",
    name: "Pump manual.pdf",
    docs: [
      { id: "d-old", original_name: "Pump manual.pdf", created_at: "2026-02-01T08:00:00.000Z", equipment_key: "etch-7", nodes: 40, case_refs: 1, reviews: 1 },
      { id: "d-new", original_name: "Pump manual.pdf", created_at: "2026-03-01T08:00:00.000Z", equipment_key: null, nodes: 38, case_refs: 2, reviews: 0 },
    ],
  };

  it("starts from the read with most references, the newer on a tie", () => {
    expect(rankReads(group.docs).map((d) => d.id)).toEqual(["d-new", "d-old"]);
    expect(rankReads([{ ...group.docs[0], case_refs: 5 }, group.docs[1]]).map((d) => d.id)).toEqual(["d-old", "d-new"]);
  });

  it("shows the plan of the chosen pair and merges after asking, with the team's note", async () => {
    bridge
      .on("kb_merge_plan", ({ args }) => ({
        keep: args.keep,
        drop: args.drop,
        nodes_removed: args.keep === "d-new" ? 40 : 38,
        nodes_matched: 30,
        case_refs_repointed: 1,
        case_refs_dropped: 0,
        links_repointed: 2,
        links_dropped: 1,
        reviews_repointed: 0,
        reviews_dropped: 0,
        teaching_repointed: 0,
        teaching_cleared: 0,
        unmatched: ["Seal kit"],
      }))
      .on("kb_merge_apply", ({ args }) => ({ keep: args.keep, drop: args.drop }));
    const merged = vi.fn();
    renderWithQueries(<DuplicateReadCard space={TEAM} group={group} onMerged={merged} onLater={() => {}} />);
    await flush();
    expect(text()).toContain('"Pump manual.pdf" was read twice');
    expect(text()).toContain(T.DUPLICATE_LEAD);
    expect(text()).toContain(`Read ${formatDateTime("2026-02-01T08:00:00.000Z")}, etch-7`);
    expect(text()).toContain("40 nodes, 1 case reference, 1 review");
    expect(text()).toContain(
      "40 nodes of the other read go; 3 references move to matching nodes; 1 reference has no match and is dropped. Without a match: Seal kit.",
    );
    fireEvent.click(screen.getAllByRole("radio")[0]);
    await flush();
    expect(text()).toContain("38 nodes of the other read go");

    await click("Keep this one, remove the other");
    const ask = screen.getByRole("alertdialog");
    expect(within(ask).getByText(T.DUPLICATE_QUESTION)).toBeTruthy();
    expect(within(ask).getByText(TEAM_NOTE)).toBeTruthy();
    await click("Keep this one", ask);
    expect(bridge.callsOf("kb_merge_apply").map((c) => c.args)).toEqual([{ args: { org_id: TEAM, keep: "d-old", drop: "d-new" } }]);
    expect(merged).toHaveBeenCalled();
  });
});
