// The turn's diagnostics, each line tagged "[Zelt Chat]"; warnings and errors
// also reach the native log through the console copy of the start-up.
const TAG = "[Zelt Chat]";

export const chatLog = {
  info: (...args: unknown[]) => console.info(TAG, ...args),
  warn: (...args: unknown[]) => console.warn(TAG, ...args),
  error: (...args: unknown[]) => console.error(TAG, ...args),
};
