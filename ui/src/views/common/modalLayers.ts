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

/** How many are open: a dialog that opened as the n-th leaves Escape to any opened above it. */
export const modalLayerCount = (): number => open;
