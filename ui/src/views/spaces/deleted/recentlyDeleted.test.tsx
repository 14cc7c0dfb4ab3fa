// Recently deleted: the rows with where and when, the restore texts for a team
// and for the personal space, one restore at a time, and the caches and
// embeddings brought up to date after a restore.
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { installFakeBridge, uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useSyncStore } from "../../../foundation/stores/syncStore";
import { ME, signIn, signOut } from "../../../test/fixtures";
import { DELETED_TEXTS } from "../spaceTexts";
import { clearToasts, shown } from "../testing/recordedToasts";
import { RecentlyDeletedView } from "./RecentlyDeletedView";
import { restoreMessage } from "./restoreTexts";

vi.mock("sonner", () => import("../testing/recordedToasts"));

const T = "t1";
const NOW = Date.parse("2026-03-10T12:00:00.000Z");
let bridge: FakeBridge;

const entries = [
  { table: "investigations", id: "c1", kind: "case", title: "Chamber leak", deleted_at: new Date(NOW - 5 * 60_000).toISOString(), machine_id: null },
  { table: "kb_documents", id: "d1", kind: "manual", title: "Pump manual", deleted_at: new Date(NOW - 2 * 3600_000).toISOString(), machine_id: "m-lab" },
  { table: "kb_nodes", id: "n1", kind: "knowledge", title: "Seal torque", deleted_at: new Date(NOW - 30_000).toISOString(), machine_id: "m-gone" },
];

beforeEach(() => {
  vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
  signIn();
  useSpaceStore.getState().setCurrentSpace(T, "team");
  clearToasts();
  bridge = installFakeBridge()
    .on("deleted_list", () => entries)
    .on("git_sync_status", () => ({ config: null, has_token: false, machine: { id: "m-here", name: "This laptop" }, machines: [{ id: "m-lab", name: "Lab PC" }] }))
    .on("embeddings_backfill", () => ({ embedded: 3, remaining: 0 }));
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  useSyncStore.setState({ status: null });
  signOut();
  queryClient.clear();
  vi.useRealTimers();
});

function open(team = true) {
  render(
    <QueryClientProvider client={queryClient}>
      <RecentlyDeletedView spaceId={team ? T : ME} spaceName={team ? "Etch" : "Personal"} team={team} />
    </QueryClientProvider>,
  );
}

describe("the restore texts", () => {
  it.each([
    ["a team space", true, { title: "Chamber leak", rows: 3, left_out: 0, first_in_space: false }, "Chamber leak is back, for everyone in Etch.", null],
    [
      "a team space, links left out, first restore",
      true,
      { title: "Chamber leak", rows: 3, left_out: 2, first_in_space: true },
      "Chamber leak is back, for everyone in Etch. 2 of its links could not come back: what they joined is gone.",
      DELETED_TEXTS.firstTeam("Etch"),
    ],
    [
      "the personal space, first restore",
      false,
      { title: "Pump manual", rows: 1, left_out: 1, first_in_space: true },
      "Pump manual is back. 1 of its links could not come back: what they joined is gone.",
      "From now on your other laptops need this version of Zelt to sync: an older one would delete what you brought back.",
    ],
  ])("%s", (_case, team, answer, message, notice) => {
    expect(restoreMessage(answer, team, "Etch")).toEqual({ message, notice });
  });
});

describe("RecentlyDeletedView", () => {
  it("lists each record with its kind, where and when it was deleted, and the footer", async () => {
    open();
    expect(screen.getByText(DELETED_TEXTS.looking)).toBeTruthy();
    expect(await screen.findByText("Chamber leak")).toBeTruthy();
    expect(screen.getByText("deleted on this computer, 5 min ago")).toBeTruthy();
    expect(await screen.findByText("deleted on Lab PC, 2 h ago")).toBeTruthy();
    expect(screen.getByText("deleted on another computer, just now")).toBeTruthy();
    expect(["Case", "Manual", "Note"].every((k) => screen.getByText(k))).toBe(true);
    expect(screen.getByText(`${DELETED_TEXTS.footer} ${DELETED_TEXTS.footerTeam}`)).toBeTruthy();
  });

  it("says so when nothing was deleted, or the list fails", async () => {
    bridge.on("deleted_list", () => []);
    open(false);
    expect(await screen.findByText(DELETED_TEXTS.empty)).toBeTruthy();
    expect(screen.getByText(`${DELETED_TEXTS.footer} ${DELETED_TEXTS.footerPersonal}`)).toBeTruthy();
    cleanup();
    queryClient.clear();
    bridge.on("deleted_list", () => {
      throw "database is locked";
    });
    open();
    expect(await screen.findByText(DELETED_TEXTS.failed("database is locked"))).toBeTruthy();
  });

  it("restores one record at a time, then refreshes the caches and the embeddings", async () => {
    let finish: (value: unknown) => void = () => {};
    bridge.on("deleted_restore", () => new Promise((resolve) => (finish = resolve)));
    const refreshed = vi.spyOn(queryClient, "invalidateQueries");
    open();
    await screen.findByText("Chamber leak");
    const [first, second] = screen.getAllByText(DELETED_TEXTS.restore);
    fireEvent.click(first!);
    fireEvent.click(second!);
    expect(await screen.findByText(DELETED_TEXTS.restoring)).toBeTruthy();
    expect(screen.getAllByText(DELETED_TEXTS.restore).every((b) => (b as HTMLButtonElement).disabled)).toBe(true);
    expect(bridge.callsOf("deleted_restore").map((c) => c.args)).toEqual([{ args: { org_id: T, table: "investigations", id: "c1" } }]);

    await act(async () => finish({ title: "Chamber leak", rows: 2, left_out: 0, first_in_space: true }));
    await waitFor(() => expect(bridge.callsOf("embeddings_backfill")).toHaveLength(1));
    expect(refreshed).toHaveBeenCalledWith();
    expect(shown.filter((t) => t.kind === "success")).toEqual([
      { kind: "success", text: "Chamber leak is back, for everyone in Etch.", description: DELETED_TEXTS.firstTeam("Etch"), id: undefined, duration: 12_000 },
    ]);
    expect(screen.queryByText(DELETED_TEXTS.restoring)).toBeNull();
  });

  it("shows the command's text when a restore fails, and stays usable", async () => {
    bridge.on("deleted_restore", () => {
      throw "A sync is running. Restore again in a moment.";
    });
    open();
    await screen.findByText("Chamber leak");
    fireEvent.click(screen.getAllByText(DELETED_TEXTS.restore)[0]!);
    expect(await screen.findByText("A sync is running. Restore again in a moment.")).toBeTruthy();
    expect((screen.getAllByText(DELETED_TEXTS.restore)[0] as HTMLButtonElement).disabled).toBe(false);
  });
});
