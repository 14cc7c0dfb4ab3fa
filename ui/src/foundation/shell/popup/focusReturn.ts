// Where the focus goes back to when a menu, list or dialog over the page
// goes: where it was when it opened, else what opened it. It is given back
// only when the focus was left nowhere (on the page itself) or inside what
// went, never taken from a field a choice moved it to.

/** Notes where the focus is now; the answer gives it back, `inside` being what goes. */
export function holdFocusPlace(opener?: HTMLElement | null): (inside?: Element | null) => void {
  const now = document.activeElement;
  const before = now instanceof HTMLElement && now !== document.body ? now : (opener ?? null);
  return (inside) => {
    const at = document.activeElement;
    const lost = !at || at === document.body || (!!inside && inside.contains(at));
    if (lost && before?.isConnected) before.focus();
  };
}
