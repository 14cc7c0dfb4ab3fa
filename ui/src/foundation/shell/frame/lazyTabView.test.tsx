// A tab view fetched when first shown: its loading line until the code is in, then the view.
import { render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";

import type { Tab } from "../../stores/tabStore";
import { lazyTabView } from "./lazyTabView";

describe("lazyTabView", () => {
  it("shows the loading line until the view's code arrives, then the view", async () => {
    let arrive!: () => void;
    const arrived = new Promise<void>((r) => (arrive = r));
    const View = lazyTabView(async () => {
      await arrived;
      return ({ tab }: { tab: Tab }) => <p>Note {tab.title}</p>;
    }, <p>Loading...</p>);
    render(<View tab={{ id: "n", type: "workspace-file", title: "pump.md" } as Tab} />);
    expect(screen.getByText("Loading...")).toBeTruthy();
    arrive();
    expect(await screen.findByText("Note pump.md")).toBeTruthy();
  });
});
