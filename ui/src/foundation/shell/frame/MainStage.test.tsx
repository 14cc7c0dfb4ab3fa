import { act, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useTabStore } from "../../stores/tabStore";
import { useUIStore } from "../../stores/uiStore";
import { MainStage } from "./MainStage";

// jsdom lays nothing out: the stage is as wide as set here.
let stageWidth = 0;
beforeEach(() => {
  useTabStore.setState({ tabs: [], activeTabId: null });
  useUIStore.setState({ propertyPanelOpen: false });
  vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(() => ({ width: stageWidth }) as DOMRect);
});
afterEach(() => vi.restoreAllMocks());

const panel = () => screen.queryByRole("complementary", { name: "Properties panel" });
const inspectorSwitch = () => screen.getByRole("button", { name: /the inspector$/ });

describe("the property panel in a narrow stage", () => {
  it("shows beside a wide view, and its switch closes it", () => {
    stageWidth = 1200;
    useUIStore.setState({ propertyPanelOpen: true });
    render(<MainStage />);
    expect([panel()?.className, inspectorSwitch().getAttribute("aria-label")]).toEqual(["property-panel", "Hide the inspector"]);
    fireEvent.click(inspectorSwitch());
    expect([panel(), useUIStore.getState().propertyPanelOpen]).toEqual([null, false]);
  });

  it("folds to its switch, which brings it over the view; Escape folds it again and the focus goes back", () => {
    stageWidth = 700;
    useUIStore.setState({ propertyPanelOpen: true });
    render(<MainStage />);
    expect([panel(), inspectorSwitch().getAttribute("aria-label")]).toEqual([null, "Show the inspector"]);
    fireEvent.click(inspectorSwitch());
    expect([panel()?.className, inspectorSwitch().getAttribute("aria-pressed")]).toEqual(["property-panel over", "true"]);
    panel()!.tabIndex = -1;
    panel()!.focus();
    act(() => void document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true })));
    expect([panel(), document.activeElement]).toEqual([null, inspectorSwitch()]);
    // Still open: a wider stage shows it beside the view again.
    expect(useUIStore.getState().propertyPanelOpen).toBe(true);
  });

  it("brought over the view, a press elsewhere or the switch folds it", () => {
    stageWidth = 700;
    useUIStore.setState({ propertyPanelOpen: true });
    render(<MainStage />);
    fireEvent.click(inspectorSwitch());
    fireEvent.pointerDown(document.querySelector(".main-view")!);
    expect(panel()).toBeNull();
    fireEvent.click(inspectorSwitch());
    fireEvent.pointerDown(panel()!);
    expect(panel()).not.toBeNull();
    fireEvent.click(inspectorSwitch());
    expect(panel()).toBeNull();
  });

  it("opened in a narrow stage, it comes over the view at once", () => {
    stageWidth = 700;
    render(<MainStage />);
    fireEvent.click(screen.getByRole("button", { name: "Show the inspector" }));
    expect([useUIStore.getState().propertyPanelOpen, panel()?.className]).toEqual([true, "property-panel over"]);
  });
});
