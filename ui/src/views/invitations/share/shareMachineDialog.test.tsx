// The share dialog over the native database and the fake bridge: the lead
// sentences of a family, the singular and plural words, the computers of the
// personal space on an older Zelt, a preview answer that arrives after a
// newer choice, a refusal, and a share into a new team space made first.
import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import type { Database as Sqlite } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { queryClient } from "../../../foundation/data";
import type { SharePreview } from "../../../foundation/native";
import { uninstallFakeBridge, type FakeBridge } from "../../../foundation/native/fakeBridge";
import { PAGE_EVENTS } from "../../../foundation/shell";
import { resetSpaceWorkForTests } from "../../../foundation/shell/start/enterSpace";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { addMe, ME, signIn, signOut } from "../../../test/fixtures";
import { installSqlBridge } from "../../../test/nativeDb";
import { addMember, addTeam } from "../../spaces/testing/spaceFixtures";
import { renderWithQueries, THIS_MACHINE } from "../../sync/testing";
import { SHARE_TEXTS } from "../invitationTexts";
import { ShareMachineDialog } from "./ShareMachineDialog";
import { countSentences, leadSentence, olderComputersSentence, resultText, shareSubject } from "./shareSentences";

vi.mock("sonner", () => import("../../spaces/testing/recordedToasts"));

const ETCH = "44444444-4444-4444-8444-444444444444";
const LITHO = "55555555-5555-4555-8555-555555555555";

const previewOf = (more: Partial<SharePreview> = {}): SharePreview => ({
  documents: 0,
  nodes: 0,
  statements: 0,
  cases: 0,
  subsystems: 0,
  links_removed: 0,
  left_unfiled: 0,
  machines: ["Etch 200"],
  family: null,
  family_itself: false,
  refusal: null,
  ...more,
});

describe("the sentences", () => {
  const family = previewOf({ machines: ["Etch 100", "Etch 200", "Etch 300"], family: "Etch 100" });

  it("a family of three names the two others and moves together", () => {
    expect(shareSubject("Etch 200", family)).toBe("the Etch 100 family");
    expect(leadSentence("Etch 200", family)).toBe(
      "Etch 200 is in the Etch 100 family, whose machines share their knowledge, so they move together: Etch 100 and Etch 300. They and their cases will belong to the team. You keep full access as a member.",
    );
    const root = previewOf({ machines: ["Etch family", "Etch 100", "Etch 200", "Etch 300"], family: "Etch family", family_itself: true });
    expect(shareSubject("Etch family", root)).toBe("the Etch family");
    expect(leadSentence("Etch family", root)).toBe(
      "Etch family is a family whose machines share their knowledge, so they move together: Etch 100, Etch 200 and Etch 300. They and their cases will belong to the team. You keep full access as a member.",
    );
    expect(leadSentence("Etch 200", { ...family, refusal: "A manual of it is being read." })).toBe(
      "Etch 200 is in the Etch 100 family, whose machines share their knowledge, so they move together: Etch 100 and Etch 300.",
    );
  });

  it("a single machine and its cases", () => {
    expect(shareSubject("Etch 200", previewOf())).toBe("Etch 200");
    expect(leadSentence("Etch 200", previewOf())).toBe("Etch 200 and its cases will belong to the team. You keep full access as a member.");
    expect(leadSentence("Etch 200", previewOf({ refusal: "No." }))).toBe("");
  });

  it("the plurals at 1 and 2", () => {
    expect(countSentences(previewOf({ documents: 1, nodes: 1, statements: 1, cases: 1, links_removed: 1, left_unfiled: 1 }))).toEqual([
      "Moves 1 document, 1 piece of knowledge (1 statement) and 1 case.",
      "1 link to knowledge that stays in Personal is removed.",
      "1 piece of knowledge filed under it but read from another machine's manual stays in Personal, unfiled.",
      "Your chats about it stay yours. Workspace files stay in Personal.",
    ]);
    expect(countSentences({ ...family, documents: 2, nodes: 2, statements: 2, cases: 2, links_removed: 2, left_unfiled: 2 })).toEqual([
      "Moves 2 documents, 2 pieces of knowledge (2 statements) and 2 cases.",
      "2 links to knowledge that stays in Personal are removed.",
      "2 pieces of knowledge filed under them but read from another machine's manual stay in Personal, unfiled.",
      "Your chats about them stay yours. Workspace files stay in Personal.",
    ]);
    expect(countSentences(previewOf({ documents: 3, nodes: 0 }))).toEqual([
      "Moves 3 documents, 0 pieces of knowledge and 0 cases.",
      "Your chats about it stay yours. Workspace files stay in Personal.",
    ]);
    expect(olderComputersSentence(["Bench laptop"], false)).toBe(
      "Bench laptop runs an older Zelt: until updated, it keeps its own copy of this machine in Personal.",
    );
    expect(olderComputersSentence(["Bench laptop", "Home"], true)).toBe(
      "Bench laptop and Home run an older Zelt: until updated, they keep their own copy of these machines in Personal.",
    );
    expect(olderComputersSentence([], false)).toBeNull();
    expect(resultText("the Etch 100 family", "Etch team", previewOf({ documents: 1, nodes: 2, cases: 1 }))).toBe(
      "The Etch 100 family is in Etch team now: 1 document, 2 pieces of knowledge and 1 case. The team gets it at the space's next sync.",
    );
  });
});

describe("the dialog", () => {
  let db: Sqlite;
  let bridge: FakeBridge;
  let closed: number;
  let answers: Map<string, (p: SharePreview) => void>;

  beforeEach(() => {
    ({ db, bridge } = installSqlBridge());
    addMe(db);
    addTeam(db, ETCH, "Etch team");
    addMember(db, ETCH, ME, { role: "owner", name: "me" });
    addTeam(db, LITHO, "Litho team");
    addMember(db, LITHO, ME, { role: "member", name: "me" });
    signIn();
    resetSpaceWorkForTests();
    closed = 0;
    answers = new Map();
    bridge
      .on("space_share_preview", ({ args }) => new Promise<SharePreview>((resolve) => answers.set(args.to_space ?? "new", resolve)))
      .on("git_sync_status", () => ({
        config: null,
        has_token: true,
        machine: THIS_MACHINE,
        machines: [
          { id: THIS_MACHINE.id, name: THIS_MACHINE.name, app_version: "0.1.100" },
          { id: "m-2", name: "Laptop at home", app_version: "0.1.115" },
          { id: "m-3", name: "Lab laptop", app_version: "0.1.116" },
          { id: "m-4", name: "Old desk", app_version: null },
        ],
      }))
      .on("space_share_machine", () => previewOf({ documents: 3, nodes: 12, cases: 1 }));
  });
  afterEach(() => {
    cleanup();
    uninstallFakeBridge();
    signOut();
    queryClient.clear();
  });

  const text = () => document.body.textContent ?? "";
  const shareButton = () => screen.getByRole("button", { name: SHARE_TEXTS.share }) as HTMLButtonElement;
  async function show() {
    renderWithQueries(<ShareMachineDialog machine={{ equipmentKey: "ETCH-200", name: "Etch 200" }} onClose={() => (closed += 1)} />);
    await waitFor(() => expect(answers.has(ETCH)).toBe(true));
  }
  const answer = (space: string, preview: SharePreview) => act(async () => answers.get(space)!(preview));

  it("chooses the first team space, counts what moves, and names the laptop on an older Zelt", async () => {
    await show();
    expect((screen.getByRole("radio", { name: "Etch team" }) as HTMLInputElement).checked).toBe(true);
    expect(text()).toContain(SHARE_TEXTS.counting);
    expect(shareButton().disabled).toBe(true);
    await answer(ETCH, previewOf({ documents: 2, nodes: 5, cases: 1 }));
    expect(text()).toContain("Etch 200 and its cases will belong to the team. You keep full access as a member.");
    expect(text()).toContain("Moves 2 documents, 5 pieces of knowledge and 1 case.");
    expect(text()).toContain("Laptop at home runs an older Zelt: until updated, it keeps its own copy of this machine in Personal.");
    expect(text()).not.toContain("Lab laptop");
    expect(text()).not.toContain(THIS_MACHINE.name);
    expect(shareButton().disabled).toBe(false);
    expect(bridge.callsOf("space_share_preview")[0]!.args).toEqual({ args: { equipment_key: "ETCH-200", to_space: ETCH } });
  });

  it("ignores a preview answer that arrives after a newer choice", async () => {
    await show();
    fireEvent.click(screen.getByRole("radio", { name: "Litho team" }));
    await waitFor(() => expect(answers.has(LITHO)).toBe(true));
    await answer(ETCH, previewOf({ documents: 9 }));
    expect(text()).not.toContain("Moves 9 documents");
    expect(text()).toContain(SHARE_TEXTS.counting);
    expect(shareButton().disabled).toBe(true);
    await answer(LITHO, previewOf({ documents: 4 }));
    expect(text()).toContain("Moves 4 documents");
  });

  it("shows a refusal in red and cannot share", async () => {
    await show();
    await answer(ETCH, previewOf({ refusal: "A manual of Etch 200 is still being read. Share it once the reading is done." }));
    expect(text()).toContain("Etch 200 cannot be shared yet.");
    expect(screen.getByRole("alert").textContent).toBe("A manual of Etch 200 is still being read. Share it once the reading is done.");
    expect(text()).not.toContain("Moves ");
    expect(shareButton().disabled).toBe(true);
  });

  it("makes the new team space first, shares into it, tells what moved and opens it", async () => {
    const changed = vi.fn();
    window.addEventListener(PAGE_EVENTS.workspaceChanged, changed);
    await show();
    fireEvent.click(screen.getByRole("radio", { name: SHARE_TEXTS.newSpace }));
    await waitFor(() => expect(answers.has("new")).toBe(true));
    await answer("new", previewOf({ machines: ["Etch 100", "Etch 200"], family: "Etch 100", documents: 3 }));
    expect(screen.getByRole("heading").textContent).toBe("Share the Etch 100 family with a team");
    expect(shareButton().disabled).toBe(true);
    const name = screen.getByLabelText(SHARE_TEXTS.newSpaceLabel) as HTMLInputElement;
    expect(name.placeholder).toBe(SHARE_TEXTS.newSpacePlaceholder);
    fireEvent.change(name, { target: { value: "x".repeat(70) } });
    expect(Array.from(name.value)).toHaveLength(60);
    fireEvent.change(name, { target: { value: "Service team Graz" } });
    await act(async () => fireEvent.click(shareButton()));

    const made = db.prepare("SELECT id FROM organizations WHERE name = 'Service team Graz' AND kind = 'team'").pluck().get() as string;
    expect(made).toBeTruthy();
    expect(bridge.callsOf("space_share_machine")[0]!.args).toEqual({ args: { to_space: made, equipment_key: "ETCH-200" } });
    expect(await screen.findByRole("status")).toHaveProperty(
      "textContent",
      "The Etch 100 family is in Service team Graz now: 3 documents, 12 pieces of knowledge and 1 case. The team gets it at the space's next sync.",
    );
    expect(changed).toHaveBeenCalledTimes(1);
    window.removeEventListener(PAGE_EVENTS.workspaceChanged, changed);

    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Open Service team Graz" })));
    await waitFor(() => expect(useSpaceStore.getState().orgId).toBe(made));
    expect(closed).toBe(1);
  });

  it("shows a failed share in red, and closes on Escape unless the share runs", async () => {
    let fail: (reason: string) => void = () => {};
    bridge.on("space_share_machine", () => new Promise((_, reject) => (fail = reject)));
    await show();
    await answer(ETCH, previewOf({ documents: 1 }));
    await act(async () => fireEvent.click(shareButton()));
    expect(screen.getByRole("button", { name: SHARE_TEXTS.sharing })).toBeTruthy();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(closed).toBe(0);
    await act(async () => fail("A sync is running. Share again in a moment."));
    expect(screen.getByRole("alert").textContent).toBe("A sync is running. Share again in a moment.");
    fireEvent.keyDown(window, { key: "Escape" });
    expect(closed).toBe(1);
  });
});
