// A turn of the page's event loop: long work split by it lets the window
// answer (input, drawing, timers) in between.
export const nextTurn = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));
