// InlineEdit's keys: Enter saves, Shift+Enter breaks a line in a text area,
// Escape cancels; an empty or unchanged value is not saved, and a failed save
// keeps the field open.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { InlineEdit, rowsFor } from "./InlineEdit";

afterEach(cleanup);

function edit(props: { value: string; multiline?: boolean; saves?: boolean }) {
  const onSave = vi.fn(async () => props.saves ?? true);
  render(<InlineEdit label="Finding" value={props.value} multiline={props.multiline} onSave={onSave} />);
  fireEvent.click(screen.getByRole("button", { name: "Edit Finding" }));
  return { onSave, field: () => screen.getByLabelText("Finding") as HTMLInputElement | HTMLTextAreaElement };
}

const key = async (field: HTMLElement, init: KeyboardEventInit) => {
  await act(async () => {
    fireEvent.keyDown(field, init);
  });
};

describe("InlineEdit", () => {
  it("Enter saves the trimmed value and closes the field", async () => {
    const { onSave, field } = edit({ value: "Stage warm" });
    expect(field().tagName).toBe("INPUT");
    fireEvent.change(field(), { target: { value: "  Stage 0.4 C warm " } });
    await key(field(), { key: "Enter" });
    expect(onSave).toHaveBeenCalledWith("Stage 0.4 C warm");
    expect(screen.queryByLabelText("Finding")).toBeNull();
  });

  it("Shift+Enter in a text area breaks the line instead of saving; Enter then saves", async () => {
    const { onSave, field } = edit({ value: "first line", multiline: true });
    expect(field().tagName).toBe("TEXTAREA");
    await key(field(), { key: "Enter", shiftKey: true });
    expect(onSave).not.toHaveBeenCalled();
    fireEvent.change(field(), { target: { value: "first line\nsecond line" } });
    await key(field(), { key: "Enter" });
    expect(onSave).toHaveBeenCalledWith("first line\nsecond line");
  });

  it.each([
    ["Escape", { key: "Escape" }, "changed"],
    ["an unchanged value", { key: "Enter" }, "Stage warm "],
    ["an empty value", { key: "Enter" }, "   "],
  ])("%s closes the field without saving", async (_case, init, typed) => {
    const { onSave, field } = edit({ value: "Stage warm" });
    fireEvent.change(field(), { target: { value: typed } });
    await key(field(), init);
    expect(onSave).not.toHaveBeenCalled();
    expect(screen.queryByLabelText("Finding")).toBeNull();
    expect(screen.getByText("Stage warm")).toBeTruthy();
  });

  it("a save that fails keeps the field open with what was typed", async () => {
    const { onSave, field } = edit({ value: "Stage warm", saves: false });
    fireEvent.change(field(), { target: { value: "Stage hot" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await act(async () => {});
    expect(onSave).toHaveBeenCalledTimes(1);
    expect(field().value).toBe("Stage hot");
  });

  it("long values get a text area of 2 to 6 rows", () => {
    expect([rowsFor("short"), rowsFor("x".repeat(150)), rowsFor("a\nb\nc"), rowsFor("x\n".repeat(20))]).toEqual([2, 3, 3, 6]);
    edit({ value: "x".repeat(100) });
    expect(screen.getByLabelText("Finding").tagName).toBe("TEXTAREA");
  });
});
