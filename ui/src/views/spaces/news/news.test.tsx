// "Since you last looked": the lines told from what the syncs brought in, and
// the strip with its limit and "Mark as read".
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import type { NewsRow } from "../../../foundation/native";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { readText, STORAGE_KEYS } from "../../../foundation/shell";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { addMe, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { NEWS_TEXTS } from "../spaceTexts";
import { addMember, addTeam } from "../testing/spaceFixtures";
import { buildNewsLines } from "./newsLines";
import { SinceYouLookedStrip } from "./SinceYouLookedStrip";

const row = (over: Partial<NewsRow> & Pick<NewsRow, "table" | "id" | "kind">): NewsRow => ({
  group: "records",
  title: over.id,
  noun: "record",
  detail: "",
  machine: "Lab PC",
  ...over,
});
const names = new Map([
  ["u-ana", "ana"],
  ["u-blank", "  "],
  [ME, "me"],
]);

describe("the news lines", () => {
  it("tells cases, findings, documents and knowledge in the order they first appear, skipping the user's own work", () => {
    const lines = buildNewsLines(
      {
        rows: [
          row({ table: "investigations", id: "c1", kind: "A", title: "Chamber leak", by: "u-ana", findings_added: 2 }),
          row({ table: "investigations", id: "c2", kind: "U", title: "Pump noise", by: "u-ana", findings_by: { "u-ana": 1, [ME]: 4 } }),
          row({ table: "investigations", id: "c3", kind: "U", title: "Wafer drift", by: "u-blank" }),
          row({ table: "investigations", id: "c4", kind: "A", title: "Mine", by: ME }),
          row({ table: "kb_documents", id: "d1", kind: "A", title: "Etch manual", by: "u-gone" }),
          row({ table: "kb_documents", id: "d2", kind: "U", title: "Changed manual", by: "u-ana" }),
          row({ table: "kb_nodes", id: "n1", kind: "A", by: "u-ana" }),
          row({ table: "kb_nodes", id: "n2", kind: "A", by: ME }),
          row({ table: "kb_documents", id: "d3", kind: "A", title: "Nobody's" }),
          row({ table: "investigations", id: "c1", kind: "U", title: "Chamber leak", by: "u-ana" }),
        ],
        knowledge_by: { "u-ana": 2, "u-blank": 1, [ME]: 9 },
      },
      ME,
      names,
    );
    expect(lines).toEqual([
      "Ana opened the case Chamber leak, with 2 findings",
      "Ana added 1 finding to Pump noise",
      "A member changed the case Wafer drift",
      "A former member added the document Etch manual",
      "Ana added 3 pieces of knowledge",
      "A member added 1 piece of knowledge",
    ]);
  });
});

describe("SinceYouLookedStrip", () => {
  const T = "t1";
  let db: Sqlite;
  let bridge: FakeBridge;
  const NOW = Date.parse("2026-03-10T12:00:00.000Z");

  beforeEach(() => {
    vi.useFakeTimers({ now: NOW, toFake: ["Date"] });
    ({ db, bridge } = installSqlBridge());
    addMe(db);
    addTeam(db, T, "Etch");
    addMember(db, T, ME, { name: "me" });
    addMember(db, T, "u-ana", { name: "ana" });
    signIn();
    localStorage.clear();
    useSpaceStore.getState().setCurrentSpace(T, "team");
    const cases = Array.from({ length: 8 }, (_, i) =>
      row({ table: "investigations", id: `c${i}`, kind: "A", title: `Case ${i}`, by: "u-ana" }),
    );
    bridge.on("sync_news", ({ args }: { args: { since: string } }) =>
      args.since < "2026-03-10T11:00:00.000Z" ? { rows: cases, knowledge_by: {} } : { rows: [], knowledge_by: {} },
    );
  });
  afterEach(() => {
    cleanup();
    uninstallFakeBridge();
    signOut();
    queryClient.clear();
    vi.useRealTimers();
  });

  const show = () =>
    render(
      <QueryClientProvider client={queryClient}>
        <SinceYouLookedStrip />
      </QueryClientProvider>,
    );

  it("asks for a week of news at first, shows six lines and how many more, and stores now on Mark as read", async () => {
    show();
    expect(await screen.findByText(NEWS_TEXTS.heading)).toBeTruthy();
    expect(bridge.callsOf("sync_news")[0]!.args).toEqual({ args: { org_id: T, since: "2026-03-03T12:00:00.000Z" } });
    expect(screen.getAllByRole("listitem").map((li) => li.textContent)).toEqual(
      Array.from({ length: 6 }, (_, i) => `Ana opened the case Case ${i}`),
    );
    expect(screen.getByText("and 2 more")).toBeTruthy();
    fireEvent.click(screen.getByText(NEWS_TEXTS.markRead));
    expect(readText(STORAGE_KEYS.looked(ME, T))).toBe("2026-03-10T12:00:00.000Z");
    await waitFor(() => expect(screen.queryByText(NEWS_TEXTS.heading)).toBeNull());
  });

  it("shows nothing in the personal space, or when the news cannot be read", async () => {
    useSpaceStore.getState().setCurrentSpace(ME, "personal");
    show();
    expect(screen.queryByText(NEWS_TEXTS.heading)).toBeNull();
    expect(bridge.callsOf("sync_news")).toHaveLength(0);
    cleanup();
    useSpaceStore.getState().setCurrentSpace(T, "team");
    bridge.on("sync_news", () => {
      throw "The news did not run";
    });
    show();
    await waitFor(() => expect(bridge.callsOf("sync_news")).toHaveLength(1));
    expect(screen.queryByText(NEWS_TEXTS.heading)).toBeNull();
  });
});
