// The Troubleshoot list on the natively prepared database with a fixed
// clock: its groups and their edges (14 days quiet, 30 days since a
// confirmed fix, an answer older than the conclusion), the filter, the empty
// texts, opening a case and deleting one with its sub-cases.
import { fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { useInvestigationStore } from "../../../foundation/stores/investigationStore";
import { useTabStore } from "../../../foundation/stores/tabStore";
import { TEAM_NOTE } from "../../common/ConfirmButton";
import { useSwitcherStore } from "../../spaces";
import { button, caseRow, closeCaseViewBench, daysAgo, enterTeam, openCaseViewBench, renderView, settle, type CaseViewBench } from "../testing/caseViewBench";
import { CaseList } from "./CaseList";

let bench: CaseViewBench;
beforeEach(() => {
  bench = openCaseViewBench();
});
afterEach(() => {
  closeCaseViewBench();
  useSwitcherStore.getState().closeSwitcher();
});

async function showList() {
  renderView(<CaseList />);
  await settle();
}

const group = (heading: RegExp) => within(screen.getByRole("region", { name: heading }));
const titlesIn = (heading: RegExp) => group(heading).queryAllByRole("listitem").map((li) => li.querySelector(".case-row-title")!.textContent);
const confirmed = (id: string, concludedDaysAgo: number, header: object = {}) =>
  caseRow(bench.db, { id, status: "concluded", outcome: "confirmed", concluded_at: daysAgo(concludedDaysAgo), header: JSON.stringify(header) });

describe("the groups", () => {
  it("an open case is stale from 14 whole days without a change, and says how many", async () => {
    caseRow(bench.db, { id: "quiet 13", updated_at: daysAgo(13, 23) });
    caseRow(bench.db, { id: "quiet 14", updated_at: daysAgo(14) });
    caseRow(bench.db, { id: "quiet 20", updated_at: daysAgo(20).replace("T", " ").slice(0, 19) });
    await showList();
    expect(titlesIn(/^Open \(3\)$/)).toEqual(["quiet 13", "quiet 14", "quiet 20"]);
    const notes = screen.getAllByText(/^No change for/).map((n) => n.textContent);
    expect(notes).toEqual(["No change for 14 days: close it or carry it forward", "No change for 20 days: close it or carry it forward"]);
  });

  it("a confirmed fix is due a follow-up from 30 to 90 days, until answered after the conclusion", async () => {
    confirmed("29 days", 29);
    confirmed("30 days", 30);
    confirmed("91 days", 91);
    confirmed("answered", 40, { fix_held: "yes", fix_checked_at: daysAgo(5) });
    confirmed("answered before", 40, { fix_held: "yes", fix_checked_at: daysAgo(45) });
    caseRow(bench.db, { id: "refuted", status: "concluded", outcome: "refuted", concluded_at: daysAgo(40) });
    await showList();
    expect(titlesIn(/^Follow up/)).toEqual(["30 days", "answered before"]);
    expect(screen.getByRole("region", { name: "Follow up (2)" })).toBeTruthy();
    expect(group(/^Follow up/).getAllByText("Did the fix hold? Open the case to say")).toHaveLength(2);

    // Resolved is folded until its heading is clicked.
    const resolved = screen.getByRole("button", { name: "Resolved (4)" });
    expect(resolved.getAttribute("aria-expanded")).toBe("false");
    expect(titlesIn(/^Resolved/)).toEqual([]);
    fireEvent.click(resolved);
    expect(titlesIn(/^Resolved/).sort()).toEqual(["29 days", "91 days", "answered", "refuted"]);
    expect(screen.queryByRole("region", { name: /^Open/ })).toBeNull();
  });

  it("the filter matches the title or the leading hypothesis in any letter case, and says when nothing does", async () => {
    caseRow(bench.db, { id: "Stage drift", hypothesis: "Thermal expansion of the chuck" });
    caseRow(bench.db, { id: "Vacuum fault", reasoning_chain: JSON.stringify([{ claim: "Worn O-ring", confidence: 0.5 }]) });
    await showList();
    const filter = screen.getByPlaceholderText("Filter cases...");
    fireEvent.change(filter, { target: { value: "CHUCK" } });
    expect(titlesIn(/^Open/)).toEqual(["Stage drift"]);
    fireEvent.change(filter, { target: { value: "o-ring" } });
    expect(titlesIn(/^Open/)).toEqual(["Vacuum fault"]);
    fireEvent.change(filter, { target: { value: "pump " } });
    expect(screen.getByText('No cases match "pump".')).toBeTruthy();
  });

  it("without cases it says how they come", async () => {
    await showList();
    expect(
      screen.getByText(
        "No cases yet. Describe a problem in chat and Zelt opens the case, or drop a manual in Knowledge so it can learn your machine first.",
      ),
    ).toBeTruthy();
  });
});

describe("a row", () => {
  it("a click makes the case active, highlighted, and opens its tab", async () => {
    caseRow(bench.db, { id: "c1", title: "A rather long case title that goes past forty characters" });
    await showList();
    fireEvent.click(screen.getByText("A rather long case title that goes past forty characters"));
    await settle(1);
    expect(useInvestigationStore.getState().activeInvestigationId).toBe("c1");
    expect(useTabStore.getState().tabs).toEqual([
      expect.objectContaining({ id: "investigation-c1", type: "investigation", entityId: "c1", title: "A rather long case title that goes past..." }),
    ]);
    expect(screen.getByRole("listitem").className).toContain("active");
  });

  it("Delete asks with the team note in a team space, then takes the case with its sub-cases", async () => {
    enterTeam(bench.db, {});
    caseRow(bench.db, { id: "root", org_id: "22222222-2222-4222-8222-222222222222", title: "Chamber leak" });
    caseRow(bench.db, { id: "child", org_id: "22222222-2222-4222-8222-222222222222", parent_id: "root" });
    useInvestigationStore.getState().setActiveInvestigation("root");
    useTabStore.getState().openTab({ id: "investigation-root", type: "investigation", entityId: "root", title: "Chamber leak" });
    await showList();
    fireEvent.click(button("Delete")!);
    const dialog = screen.getByRole("alertdialog");
    expect(within(dialog).getByText('Delete "Chamber leak" and its sub-cases? Linked conversations are kept.')).toBeTruthy();
    expect(within(dialog).getByText(TEAM_NOTE)).toBeTruthy();
    fireEvent.click(button("Delete", dialog)!);
    await settle();
    expect(bench.db.prepare("SELECT COUNT(*) FROM investigations").pluck().get()).toBe(0);
    expect(useTabStore.getState().tabs).toEqual([]);
    expect(useInvestigationStore.getState().activeInvestigationId).toBeNull();
    expect(screen.getByText(/^No cases yet/)).toBeTruthy();
  });

  it("Recently deleted opens the space switcher on what was deleted", async () => {
    await showList();
    fireEvent.click(button("Recently deleted")!);
    expect(useSwitcherStore.getState()).toMatchObject({ open: true, view: { kind: "deleted" } });
  });
});
