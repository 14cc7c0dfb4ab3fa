// The question before a destructive button acts: how it is answered or
// cancelled, and when it warns that the whole team is affected.
import { act, fireEvent, render, screen } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";

import { useSpaceStore } from "../../foundation/stores/spaceStore";
import { ConfirmButton, TEAM_NOTE } from "./ConfirmButton";
import { hasModalLayer } from "./modalLayers";

const onConfirm = vi.fn();
beforeEach(() => {
  onConfirm.mockReset();
  useSpaceStore.getState().setCurrentSpace("", "personal");
});

function renderButton(props: { team?: boolean; confirmLabel?: string } = {}) {
  render(
    <ConfirmButton question="Delete the workflow &quot;Field&quot;?" onConfirm={onConfirm} {...props}>
      Delete this workflow
    </ConfirmButton>,
  );
  fireEvent.click(screen.getByRole("button", { name: "Delete this workflow" }));
}

describe("a confirm button", () => {
  it("asks, and acts on the red button labelled Delete", () => {
    renderButton();
    expect(screen.getByRole("alertdialog").textContent).toContain('Delete the workflow "Field"?');
    expect(hasModalLayer()).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Delete" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(hasModalLayer()).toBe(false);
  });

  it("takes another label for its confirm button", () => {
    renderButton({ confirmLabel: "Remove" });
    fireEvent.click(screen.getByRole("button", { name: "Remove" }));
    expect(onConfirm).toHaveBeenCalledTimes(1);
  });

  it.each<[string, () => void]>([
    ["Cancel", () => fireEvent.click(screen.getByRole("button", { name: "Cancel" }))],
    ["Escape", () => fireEvent.keyDown(window, { key: "Escape" })],
    ["a click outside", () => fireEvent.mouseDown(document.querySelector(".confirm-backdrop") as Element)],
  ])("%s cancels", (_case, cancel) => {
    renderButton();
    act(cancel);
    expect(screen.queryByRole("alertdialog")).toBeNull();
    expect(onConfirm).not.toHaveBeenCalled();
  });

  it("a click inside the dialog does not cancel", () => {
    renderButton();
    fireEvent.mouseDown(screen.getByRole("alertdialog"));
    expect(screen.getByRole("alertdialog")).toBeTruthy();
  });

  it.each<[boolean, "personal" | "team", boolean]>([
    [true, "team", true],
    [true, "personal", false],
    [false, "team", false],
  ])("with the team flag %s in a %s space, the team note shows: %s", (team, kind, shown) => {
    useSpaceStore.getState().setCurrentSpace("space", kind);
    renderButton({ team });
    expect(screen.queryByText(TEAM_NOTE) !== null).toBe(shown);
  });
});
