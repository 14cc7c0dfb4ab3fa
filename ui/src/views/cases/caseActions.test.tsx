// Starting a case from the window: the row, the active case, its tab and
// the chat panel; and the toast when it cannot be made.
import { screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { useInvestigationStore } from "../../foundation/stores/investigationStore";
import { useTabStore } from "../../foundation/stores/tabStore";
import { useUIStore } from "../../foundation/stores/uiStore";
import { ME } from "../../test/fixtures";
import { sqlExecute, type SqlStatement } from "../../test/nativeDb/sqliteBridge";
import { startInvestigation } from "./caseActions";
import { closeCaseViewBench, openCaseViewBench, renderView, settle, type CaseViewBench } from "./testing/caseViewBench";

let bench: CaseViewBench;
beforeEach(() => {
  bench = openCaseViewBench();
});
afterEach(() => closeCaseViewBench());

describe("startInvestigation", () => {
  it("makes the case with the trimmed title for the user, active, in its tab, with the chat panel open", async () => {
    const id = await startInvestigation("  Chamber pressure spikes during pump-down on tool 4  ");
    expect(bench.db.prepare("SELECT org_id, title, status, created_by FROM investigations WHERE id = ?").get(id)).toEqual({
      org_id: ME,
      title: "Chamber pressure spikes during pump-down on tool 4",
      status: "active",
      created_by: ME,
    });
    expect(useInvestigationStore.getState().activeInvestigationId).toBe(id);
    expect(useTabStore.getState().tabs).toEqual([
      expect.objectContaining({ id: `investigation-${id}`, entityId: id, title: "Chamber pressure spikes during pump-down..." }),
    ]);
    expect(useUIStore.getState().chatPanelOpen).toBe(true);
  });

  it("says why when the case cannot be made, and opens nothing", async () => {
    renderView(null);
    bench.bridge.on("db_execute", ({ args }: { args: SqlStatement }) => {
      if (/^insert into "investigations"/.test(args.sql)) throw "database is full";
      return sqlExecute(bench.db, args);
    });
    expect(await startInvestigation("Stage drift")).toBeNull();
    await settle();
    expect(screen.getByText("Could not start the investigation: database is full")).toBeTruthy();
    expect(useTabStore.getState().tabs).toEqual([]);
  });
});
