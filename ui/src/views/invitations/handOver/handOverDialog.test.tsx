// The hand-over dialog over the native database and the fake bridge: an
// owner's message with its link and the one sync its first copy starts, the
// owner whose repository cannot carry invitations, a member who is no owner
// (naming the other owners), and the personal space, whose machine has to be
// shared first.
import { act, cleanup, fireEvent, screen } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { invitationLink, invitationMessage, setJoinPageForTests, type HandOverMoment } from "../../../invitations";
import { addMe, insertRow, ME, signIn, signOut, TEAM } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { addMember, addTeam } from "../../spaces/testing/spaceFixtures";
import { configOf, renderWithQueries } from "../../sync/testing";
import { BLOCKED_TEXTS, HAND_OVER_TEXTS } from "../invitationTexts";
import type { SharedMachine } from "../share/ShareMachineDialog";
import { CaseHandOverDialog } from "./CaseHandOverDialog";
import { HandOffDialogs, openHandOver, openShareMachine } from "./HandOffDialogs";
import { HandOverDialog } from "./HandOverDialog";

const CASE = "0f8fad5b-d9cb-469f-a165-70867728950e";
const GITLAB = "https://gitlab.example.com/service/zelt-etch.git";
const MACHINE: HandOverMoment = { kind: "machine", equipmentKey: "ETCH-200", name: "Etch 200" };
const STUCK: HandOverMoment = { kind: "stuck_case", caseId: CASE, title: "RF drift", equipmentKey: "etch-200" };
const SOLVED: HandOverMoment = { kind: "solved_case", caseId: CASE, title: "RF drift", equipmentKey: "litho-9" };

let db: Sqlite;
let bridge: FakeBridge;
let copied: string[];
let shared: SharedMachine[];
let closed: number;

beforeEach(() => {
  setJoinPageForTests("https://zelt.example.org/join");
  ({ db, bridge } = installSqlBridge());
  addMe(db);
  addTeam(db, TEAM, "Etch team");
  signIn();
  copied = [];
  shared = [];
  closed = 0;
  Object.defineProperty(navigator, "clipboard", {
    value: { writeText: vi.fn(async (t: string) => void copied.push(t)) },
    configurable: true,
  });
  bridge.on("git_sync_config", () => ({ config: configOf({ remote: GITLAB, host_kind: "gitlab" }), has_token: true })).on("git_sync_now", () => {
    throw "A sync is running.";
  });
});
afterEach(() => {
  cleanup();
  uninstallFakeBridge();
  signOut();
  queryClient.clear();
  setJoinPageForTests(null);
});

const inTeam = () => useSpaceStore.getState().setCurrentSpace(TEAM, "team");
const text = () => document.body.textContent ?? "";
async function show(moment: HandOverMoment) {
  renderWithQueries(<HandOverDialog moment={moment} onClose={() => (closed += 1)} onShare={(m) => shared.push(m)} />);
  expect(text()).toContain(HAND_OVER_TEXTS.reading);
  await screen.findAllByRole("button");
}

it.each([
  [MACHINE, "Hand Etch 200 over to a colleague"],
  [STUCK, "Ask a colleague to look at this case"],
  [SOLVED, "Show a colleague how this was solved"],
])("is titled after what it hands over: %o", async (moment, title) => {
  await show(moment);
  expect(screen.getByRole("dialog", { name: title })).toBeTruthy();
  expect(screen.getByRole("heading", { name: title })).toBeTruthy();
});

describe("an owner of a team space on GitLab", () => {
  beforeEach(() => {
    addMember(db, TEAM, ME, { role: "owner", name: "me" });
    inTeam();
  });

  it("gives the message with a link to the machine, and its first copy alone starts a sync, whose failure is not shown", async () => {
    await show(MACHINE);
    const link = invitationLink(GITLAB, { kind: "machine", key: "ETCH-200" }, true)!;
    const message = invitationMessage("Etch team", link, MACHINE);
    expect(text()).toContain(HAND_OVER_TEXTS.joinMachine("Etch team") + HAND_OVER_TEXTS.sendThis);
    expect(text()).toContain(message);
    expect(message).toContain(" Opening the link takes you to it.");
    expect(text()).toContain(HAND_OVER_TEXTS.gitlabNote);

    await act(async () => fireEvent.click(screen.getByRole("button", { name: HAND_OVER_TEXTS.copy })));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Copied" })));
    expect(copied).toEqual([message, message]);
    expect(bridge.callsOf("git_sync_now").map((c) => c.args)).toEqual([{ args: { org_id: TEAM } }]);
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: HAND_OVER_TEXTS.done }));
    expect(closed).toBe(1);
  });

  it("lands a case on the case, and says so on GitHub", async () => {
    bridge.on("git_sync_config", () => ({ config: configOf({ remote: "https://github.com/acme/zelt.git", host_kind: "github" }), has_token: true }));
    await show(SOLVED);
    expect(text()).toContain(HAND_OVER_TEXTS.joinCase("Etch team") + HAND_OVER_TEXTS.sendThis);
    expect(text()).toContain(invitationMessage("Etch team", invitationLink("https://github.com/acme/zelt.git", { kind: "case", id: CASE }, false)!, SOLVED));
    expect(text()).toContain(HAND_OVER_TEXTS.githubNote);
  });

  it("says why there is no link where the repository cannot carry invitations", async () => {
    bridge.on("git_sync_config", () => ({ config: configOf({ remote: "https://git.example.com/t.git", host_kind: "other" }), has_token: true }));
    await show(STUCK);
    expect(text()).toContain(BLOCKED_TEXTS.other_host("Etch team") + HAND_OVER_TEXTS.connectFirst);
    expect(screen.queryByRole("button", { name: HAND_OVER_TEXTS.copy })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: HAND_OVER_TEXTS.close }));
    expect(closed).toBe(1);
  });
});

describe("a member who is no owner", () => {
  beforeEach(() => {
    addMember(db, TEAM, ME, { role: "member", name: "me" });
    inTeam();
  });

  it("names the other owners, joined with 'or', and what colleagues already see", async () => {
    addMember(db, TEAM, "u-ana", { role: "owner", name: "Ana" });
    addMember(db, TEAM, "u-bo", { role: "owner", name: "Bo" });
    addMember(db, TEAM, "u-cy", { role: "member", name: "Cy" });
    await show(MACHINE);
    expect(text()).toContain("Only an owner of Etch team can invite someone new: Ana or Bo can.");
    expect(text()).toContain("Everyone already in Etch team has this machine.");
    expect(bridge.callsOf("git_sync_config")).toHaveLength(0);
  });

  it("without other owners says only who can", async () => {
    await show(STUCK);
    expect(text()).toContain("Only an owner of Etch team can invite someone new.");
    expect(text()).toContain("A colleague already in Etch team sees this case in their Cases list.");
  });
});

describe("the personal space", () => {
  it("asks to share the machine first", async () => {
    await show(MACHINE);
    expect(text()).toContain(HAND_OVER_TEXTS.personalMachine);
    fireEvent.click(screen.getByRole("button", { name: HAND_OVER_TEXTS.shareThisMachine }));
    expect(shared).toEqual([{ equipmentKey: "ETCH-200", name: "Etch 200" }]);
  });

  it("finds a case's machine by its key or an alias, in any case", async () => {
    insertRow(db, "equipment_registry", { id: "e1", org_id: ME, equipment_key: "ETCH-200X", display_name: "Etch 200", aliases: ["Etch-200"] });
    await show(STUCK);
    expect(text()).toContain(HAND_OVER_TEXTS.personalCase("Etch 200"));
    fireEvent.click(screen.getByRole("button", { name: "Share Etch 200" }));
    expect(shared).toEqual([{ equipmentKey: "ETCH-200X", name: "Etch 200" }]);
  });

  it("cannot share a case that names no machine Zelt knows", async () => {
    await show(SOLVED);
    expect(text()).toContain(HAND_OVER_TEXTS.personalCaseNoMachine);
    expect(screen.getAllByRole("button").map((b) => b.textContent)).toEqual([HAND_OVER_TEXTS.cancel]);
  });
});

describe("opened from another view", () => {
  it("shows the hand-over, goes on to the share, and closes", async () => {
    bridge.on("space_share_preview", () => new Promise(() => {})).on("git_sync_status", () => ({ config: null, has_token: false, machine: null, machines: [] }));
    renderWithQueries(<HandOffDialogs />);
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => openHandOver(MACHINE));
    fireEvent.click(await screen.findByRole("button", { name: HAND_OVER_TEXTS.shareThisMachine }));
    expect(await screen.findByRole("dialog", { name: "Share Etch 200 with a team" })).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: HAND_OVER_TEXTS.cancel }));
    expect(screen.queryByRole("dialog")).toBeNull();
    act(() => openShareMachine({ equipmentKey: "LITHO-9", name: "Litho 9" }));
    expect(await screen.findByRole("dialog", { name: "Share Litho 9 with a team" })).toBeTruthy();
  });
});

describe("from the case tab", () => {
  it("goes on to the share dialog over the frame when the case's machine is in the personal space", async () => {
    bridge.on("space_share_preview", () => new Promise(() => {})).on("git_sync_status", () => ({ config: null, has_token: false, machine: null, machines: [] }));
    insertRow(db, "equipment_registry", { id: "e1", org_id: ME, equipment_key: "etch-200", display_name: "Etch 200" });
    renderWithQueries(
      <>
        <HandOffDialogs />
        <CaseHandOverDialog moment={{ kind: "stuck_case", caseId: CASE, title: "RF drift", equipmentKey: "ETCH-200" }} onClose={() => (closed += 1)} />
      </>,
    );
    fireEvent.click(await screen.findByRole("button", { name: "Share Etch 200" }));
    expect(closed).toBe(1);
    expect(await screen.findByRole("dialog", { name: "Share Etch 200 with a team" })).toBeTruthy();
  });
});
