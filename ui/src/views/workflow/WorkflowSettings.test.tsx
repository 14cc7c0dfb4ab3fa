// The Workflow page on the natively prepared database: creating, saving and
// using a profile, refusals and failures that keep the draft, the report's
// lost source, switching and deleting, and the reading guide's reach.
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { resetSpaceWorkForTests } from "../../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { addMe, addSpace, insertRow, ME, signIn, signOut, TEAM } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { sqlExecute, type SqlStatement } from "../../test/nativeDb/sqliteBridge";
import { installProfileLoading, useCurrentProfile } from "../../workflow/currentProfile";
import { DEFAULT_PROFILE } from "../../workflow/profile";
import { TEAM_NOTE } from "../common/ConfirmButton";
import { ORPHAN_SOURCE, ORPHAN_WARNING } from "./ReportEditor";
import { WorkflowSettings } from "./WorkflowSettings";

let db: Sqlite;
let bridge: FakeBridge;

beforeEach(() => {
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addSpace(db, TEAM);
  signIn();
  resetSpaceWorkForTests();
  installProfileLoading();
  useCurrentProfile.setState({ current: DEFAULT_PROFILE });
});
afterEach(() => {
  // Unmounted before the user signs out, which the page would follow.
  cleanup();
  uninstallFakeBridge();
  signOut();
  vi.restoreAllMocks();
});

// The page's writes and reads answer over several turns of the event loop.
const flush = () => act(() => new Promise((resolve) => setTimeout(resolve, 0)));
// Buttons found by their text: role queries over the whole editor are slow.
const button = (name: string, within: HTMLElement = document.body) =>
  [...within.querySelectorAll("button")].find((b) => b.textContent === name) as HTMLButtonElement;
const click = async (name: string) => {
  fireEvent.click(button(name));
  await flush();
};
const nameField = () => screen.getByLabelText("Workflow name", { selector: "input" }) as HTMLInputElement;
const item = async (name: string) => within((await screen.findByText(name, { selector: "button" })).closest("li") as HTMLElement);
const stored = (id?: string) =>
  db.prepare(`SELECT id, name, scope, is_active, profile_json FROM workflow_profiles ${id ? "WHERE id = ?" : ""}`).all(...(id ? [id] : [])) as {
    id: string;
    name: string;
    scope: string;
    is_active: number;
    profile_json: string;
  }[];
const profileRow = (id: string, scope: "org" | "user", active: boolean, space = ME) =>
  insertRow(db, "workflow_profiles", {
    id,
    org_id: space,
    scope,
    owner_user_id: scope === "user" ? ME : null,
    name: id,
    profile_json: { sections: [{ key: "checks", name: "Checks", purpose: "what was checked" }], report: { sections: [] } },
    is_active: active ? 1 : 0,
  });

async function openPage() {
  render(<WorkflowSettings />);
  await flush();
}

describe("the Workflow page", () => {
  it("starts from the example, saves and uses it, and then says it is in use", async () => {
    const refreshed = vi.spyOn(queryClient, "invalidateQueries");
    await openPage();
    expect(await screen.findByText("None yet. Zelt default applies.")).toBeTruthy();
    expect(screen.getByText("Using now: Zelt default.")).toBeTruthy();
    expect(screen.getByText("What Zelt uses now")).toBeTruthy();

    await click("Start from an example");
    expect(nameField().value).toBe("Field service example");
    expect(screen.getByText("Preview of what you are editing")).toBeTruthy();
    const preview = within(document.querySelector(".workflow-preview-column") as HTMLElement);
    expect(preview.getByText("Observations (1)")).toBeTruthy();
    expect(preview.getByText("Containment actions (1)")).toBeTruthy();
    expect(preview.getByText("Action items (0/1)")).toBeTruthy();
    expect(preview.getByText("With each finding")).toBeTruthy();
    expect(preview.getByText("Service Report")).toBeTruthy();

    await click("Save and use");
    expect(await screen.findByText('Saved "Field service example". Zelt is using it now.')).toBeTruthy();
    const [row] = stored();
    expect(row).toMatchObject({ name: "Field service example", scope: "org", is_active: 1 });
    expect(JSON.parse(row.profile_json).sections[0].key).toBe("containment_actions");
    expect(screen.getByText("In use")).toBeTruthy();
    expect(screen.getByText(/Everyone in this space · just saved/)).toBeTruthy();
    expect(screen.getByText('Using now: "Field service example" (everyone in this space).')).toBeTruthy();
    expect(screen.queryByRole("form", { name: "Workflow editor" })).toBeNull();
    expect(refreshed).toHaveBeenCalledWith({ queryKey: ["investigations"] });
  });

  it("a plain save of a new profile leaves it unused and says how to use it", async () => {
    await openPage();
    await click("New");
    fireEvent.change(nameField(), { target: { value: " Fab process " } });
    await click("Save");
    expect(stored()).toMatchObject([{ name: "Fab process", is_active: 0 }]);
    expect(await screen.findByText('Saved "Fab process". It is not in use yet; press Use on it when you want Zelt to follow it.')).toBeTruthy();
    expect(screen.getByText("Using now: Zelt default.")).toBeTruthy();
  });

  it("a refused save and a failed save keep the draft open with their text", async () => {
    await openPage();
    await click("New");
    await click("Save");
    expect(screen.getByText("Give this workflow a name.")).toBeTruthy();
    fireEvent.change(nameField(), { target: { value: "Fab" } });
    bridge.on("db_execute", ({ args }: { args: SqlStatement }) => {
      if (args.sql.startsWith("insert")) throw "database is locked";
      return sqlExecute(db, args);
    });
    await click("Save");
    expect(await screen.findByText("Could not save: database is locked")).toBeTruthy();
    expect(nameField().value).toBe("Fab");
    expect(stored()).toEqual([]);
  });

  it("a heading whose section was removed says so", async () => {
    await openPage();
    await click("Start from an example");
    expect(screen.queryByText(ORPHAN_WARNING)).toBeNull();
    await click("Remove this section");
    expect(screen.getByText(ORPHAN_WARNING)).toBeTruthy();
    expect(screen.getByText(ORPHAN_SOURCE, { selector: "option" })).toBeTruthy();
  });

  it("Use and Turn off switch the profile in use, with their texts", async () => {
    profileRow("Shared", "org", true);
    profileRow("Mine", "user", false);
    await openPage();

    fireEvent.click((await item("Mine")).getByRole("button", { name: "Use" }));
    await flush();
    expect(await screen.findByText('Zelt is using "Mine" now.')).toBeTruthy();
    expect(screen.getByText('Using now: "Mine" (only you).')).toBeTruthy();

    fireEvent.click((await item("Mine")).getByRole("button", { name: "Turn off" }));
    await flush();
    expect(await screen.findByText("Your personal workflow is off; the shared one applies.")).toBeTruthy();
    expect(screen.getByText('Using now: "Shared" (everyone in this space).')).toBeTruthy();

    fireEvent.click((await item("Shared")).getByRole("button", { name: "Turn off" }));
    await flush();
    expect(await screen.findByText("Back to Zelt default.")).toBeTruthy();
    expect(stored().filter((r) => r.is_active === 1)).toEqual([]);
  });

  it("in a team space, deleting a shared profile asks first with the team note, and a personal one does not", async () => {
    useSpaceStore.getState().setCurrentSpace(TEAM, "team");
    profileRow("Shared", "org", false, TEAM);
    profileRow("Mine", "user", false, TEAM);
    await openPage();
    expect(await screen.findByText("Everyone in this team space")).toBeTruthy();

    fireEvent.click((await item("Shared")).getByRole("button", { name: "Delete this workflow" }));
    const question = within(screen.getByRole("alertdialog"));
    expect(question.getByText('Delete the workflow "Shared"?')).toBeTruthy();
    expect(question.getByText(TEAM_NOTE)).toBeTruthy();
    fireEvent.click(question.getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(stored().map((r) => r.id)).toEqual(["Mine"]));

    fireEvent.click((await item("Mine")).getByRole("button", { name: "Delete this workflow" }));
    await flush();
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(await screen.findByText("None yet. Zelt default applies.")).toBeTruthy();
    expect(stored()).toEqual([]);
  });

  it("offers the reading guide only to a shared profile, and never stores one for a personal profile", async () => {
    await openPage();
    await click("New");
    fireEvent.change(screen.getByPlaceholderText(/Part numbers follow the pattern/), { target: { value: "Read BW-x." } });
    fireEvent.click(screen.getByLabelText("only me"));
    await flush();
    expect(screen.queryByText("How Zelt reads your documents")).toBeNull();
    fireEvent.change(nameField(), { target: { value: "Mine" } });
    await click("Save");
    expect(JSON.parse(stored()[0].profile_json).reading_guide).toBeUndefined();
    expect(stored()[0].scope).toBe("user");
  });
});
