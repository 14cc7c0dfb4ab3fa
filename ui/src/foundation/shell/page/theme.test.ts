// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { useUIStore } from "../../stores/uiStore";
import { setStorageForTests } from "./storage";

/** A colour-scheme preference the test changes, as the operating system would. */
function fakePreference(dark: boolean) {
  const listeners = new Set<(e: MediaQueryListEvent) => void>();
  const query = {
    get matches() {
      return dark;
    },
    media: "(prefers-color-scheme: dark)",
    addEventListener: (_: string, l: (e: MediaQueryListEvent) => void) => listeners.add(l),
    removeEventListener: (_: string, l: (e: MediaQueryListEvent) => void) => listeners.delete(l),
  };
  vi.stubGlobal("matchMedia", () => query);
  return {
    set(next: boolean) {
      dark = next;
      for (const l of [...listeners]) l({ matches: next } as MediaQueryListEvent);
    },
    listeners,
  };
}

const isDark = () => document.documentElement.classList.contains("dark");

beforeEach(() => localStorage.clear());
afterEach(() => {
  vi.unstubAllGlobals();
  setStorageForTests(null);
  useUIStore.getState().setTheme("light");
});

describe("the theme", () => {
  it.each([
    ["dark", false, true],
    ["light", true, false],
    ["system", true, true],
    ["system", false, false],
  ] as const)("%s with a dark preference %s: dark class %s", (theme, preferDark, dark) => {
    fakePreference(preferDark);
    useUIStore.getState().setTheme(theme);
    expect(isDark()).toBe(dark);
    expect(localStorage.getItem("zelt-theme")).toBe(theme);
    expect(useUIStore.getState().theme).toBe(theme);
  });

  it('"system" follows the preference while the window is open, and stops when another theme is chosen', () => {
    const preference = fakePreference(false);
    useUIStore.getState().setTheme("system");
    preference.set(true);
    expect(isDark()).toBe(true);
    preference.set(false);
    expect(isDark()).toBe(false);
    useUIStore.getState().setTheme("dark");
    expect(preference.listeners.size).toBe(0);
    preference.set(false);
    expect(isDark()).toBe(true);
  });

  it("a storage that throws still applies the theme", () => {
    setStorageForTests({
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {
        throw new Error("denied");
      },
    } as unknown as Storage);
    useUIStore.getState().setTheme("dark");
    expect(isDark()).toBe(true);
  });
});
