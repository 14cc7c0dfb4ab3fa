import { act, render, screen } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import type { Database } from "better-sqlite3";
import { afterEach, beforeEach, describe, expect, it } from "vitest";

import { uninstallFakeBridge, type FakeBridge } from "../../foundation/native/fakeBridge";
import { useTabStore } from "../../foundation/stores/tabStore";
import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { addMe, insertNode, signIn } from "../../test/fixtures";
import { installSqlBridge } from "../../test/nativeDb";
import { sqlExecute, type SqlStatement } from "../../test/nativeDb/sqliteBridge";
import { MarkdownContent } from "../MarkdownContent";
import { forgetCitations, LOOKING_UP, NO_MATCH } from "./index";

let bridge: FakeBridge;
let db: Database;
beforeEach(() => {
  ({ bridge, db } = installSqlBridge());
  addMe(db);
  signIn();
  forgetCitations();
  useTabStore.setState({ tabs: [], activeTabId: null });
  insertNode(db, {
    id: "n-pump",
    title: "Pump manual",
    source_section: "3.2 Priming",
    content: "# Priming\n\n- Fill the **housing** first.\n> Then   open the valve.",
  });
});
afterEach(() => uninstallFakeBridge());

const flush = () => act(async () => {});
const lookups = () => bridge.callsOf("db_execute").length;
const chip = (title: string) => screen.getByRole("button", { name: new RegExp(`^\\[Source: ${title}\\]`) });

describe("the citation chip", () => {
  it("says it is looking, then shows the node's title, section, excerpt and the hint, and a click opens the node", async () => {
    let answer: (() => void) | null = null;
    const answered = new Promise<void>((resolve) => (answer = resolve));
    bridge.on("db_execute", async ({ args }: { args: SqlStatement }) => {
      await answered;
      return sqlExecute(db, args);
    });
    render(<MarkdownContent content="Prime it [Source: Pump manual]." linkifyCitations />);
    await userEvent.hover(chip("Pump manual"));
    expect(screen.getByRole("tooltip").textContent).toBe(LOOKING_UP);
    answer!();
    await flush();
    const tip = screen.getByRole("tooltip");
    expect([...tip.children].map((c) => c.textContent)).toEqual([
      "Pump manual",
      "3.2 Priming",
      "Priming Fill the **housing** first. Then open the valve.",
      "Click to open",
    ]);
    await userEvent.click(chip("Pump manual"));
    expect(useTabStore.getState().tabs.map((t) => [t.id, t.type, t.entityId, t.title])).toEqual([
      ["kb-node-n-pump", "kb-node", "n-pump", "Pump manual"],
    ]);
  });

  it("its card goes once a click opened the node, and on Escape, until the pointer comes back", async () => {
    render(<MarkdownContent content="Prime it [Source: Pump manual]." linkifyCitations />);
    await userEvent.hover(chip("Pump manual"));
    await flush();
    expect(screen.getByRole("tooltip").textContent).toContain("Click to open");
    await userEvent.click(chip("Pump manual"));
    await flush();
    expect(useTabStore.getState().tabs.map((t) => t.id)).toEqual(["kb-node-n-pump"]);
    expect(screen.queryByRole("tooltip")).toBeNull();
    await userEvent.unhover(chip("Pump manual"));
    await userEvent.hover(chip("Pump manual"));
    expect(screen.getByRole("tooltip")).toBeTruthy();
    await userEvent.keyboard("{Escape}");
    expect(screen.queryByRole("tooltip")).toBeNull();
  });

  it("a title no node carries says so, and a click does nothing", async () => {
    render(<MarkdownContent content="See [Source: Missing manual]." linkifyCitations />);
    await userEvent.click(chip("Missing manual"));
    await flush();
    expect(screen.getByRole("tooltip").textContent).toBe(NO_MATCH);
    expect(useTabStore.getState().tabs).toEqual([]);
  });

  it("looks a title up once per space, found or not", async () => {
    render(
      <MarkdownContent
        content={"[Source: Pump manual] and [Source: Pump manual], [Source: Missing] and [Source: Missing]"}
        linkifyCitations
      />,
    );
    for (const button of screen.getAllByRole("button")) {
      await userEvent.hover(button);
      await flush();
      await userEvent.unhover(button);
    }
    expect(lookups()).toBe(2);
    // Another space asks again.
    act(() => useSpaceStore.getState().setCurrentSpace("team-x", "team"));
    await userEvent.hover(screen.getAllByRole("button")[0]);
    await flush();
    expect(lookups()).toBe(3);
  });
});
