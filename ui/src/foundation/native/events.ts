import { transport, type NativeEvent } from "./transport";

export type { NativeEvent };
export type UnlistenFn = () => void;

/** The events the native side sends. */
export const EVENTS = {
  syncStatus: "sync-status",
  syncProgress: "sync-progress",
  spaceLeft: "space-left",
  spaceBack: "space-back",
  pythonRuntime: "python-runtime",
  deepLink: "deep-link://new-url",
  windowFocusChanged: "window-focus-changed",
  windowResized: "window-resized",
} as const;

/** The payload of "window-focus-changed": the window gained or lost the keyboard focus. */
export interface WindowFocusChanged {
  label: string;
  focused: boolean;
}

/** The payload of "window-resized": the window's state changed (maximized, restored, minimized). */
export interface WindowResized {
  label: string;
  maximized: boolean;
}

/** Subscribes to a native event; resolves with the function that unsubscribes. */
export function listen<T = unknown>(event: string, handler: (event: NativeEvent<T>) => void): Promise<UnlistenFn> {
  try {
    const off = transport().listen(event, handler as (e: NativeEvent) => void);
    let done = false;
    return Promise.resolve(() => {
      if (done) return;
      done = true;
      off();
    });
  } catch (e) {
    return Promise.reject(e);
  }
}

/**
 * For components: subscribes now and gives the clean-up to call on unmount. A
 * subscription that resolves after the clean-up ran is ended at once, so an
 * unmounted component leaves no listener behind. Failures are ignored: the
 * feature then works without the event.
 */
export function subscribe<T = unknown>(event: string, handler: (event: NativeEvent<T>) => void): () => void {
  let unlisten: UnlistenFn | null = null;
  let gone = false;
  listen<T>(event, handler).then(
    (off) => {
      if (gone) off();
      else unlisten = off;
    },
    () => {},
  );
  return () => {
    gone = true;
    if (unlisten) {
      unlisten();
      unlisten = null;
    }
  };
}
