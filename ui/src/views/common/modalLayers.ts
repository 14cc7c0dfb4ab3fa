// Dialogs opened over another dialog (a question over the settings window)
// own the Escape key while they are open: the window below asks here first.
let open = 0;

/** Marks a dialog open; the answer closes it again. */
export function openModalLayer(): () => void {
  open += 1;
  let closed = false;
  return () => {
    if (!closed) open -= 1;
    closed = true;
  };
}

export const hasModalLayer = (): boolean => open > 0;
