// @vitest-environment jsdom
import { afterEach, describe, expect, it } from "vitest";

import { holdFocusPlace } from "./focusReturn";

const button = (name: string) => {
  const b = document.createElement("button");
  b.textContent = name;
  document.body.append(b);
  return b;
};
afterEach(() => document.body.replaceChildren());

describe("the focus given back when a popup goes", () => {
  it("to where it was, when the popup left it nowhere or inside itself", () => {
    const field = button("field");
    field.focus();
    const giveBack = holdFocusPlace();
    const popup = button("entry");
    popup.focus();
    giveBack(popup);
    expect(document.activeElement).toBe(field);
    popup.focus();
    popup.remove();
    giveBack();
    expect(document.activeElement).toBe(field);
  });

  it("to what opened it, when the focus was nowhere", () => {
    const opener = button("opener");
    (document.activeElement as HTMLElement | null)?.blur();
    const giveBack = holdFocusPlace(opener);
    giveBack();
    expect(document.activeElement).toBe(opener);
  });

  it("never from a field a choice moved it to", () => {
    const before = button("before");
    before.focus();
    const giveBack = holdFocusPlace();
    const field = button("name field");
    field.focus();
    giveBack();
    expect(document.activeElement).toBe(field);
  });
});
