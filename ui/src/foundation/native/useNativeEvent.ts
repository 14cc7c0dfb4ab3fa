import { useEffect, useRef } from "react";

import { subscribe, type NativeEvent } from "./events";

/** Listens to a native event while the component is mounted. */
export function useNativeEvent<T = unknown>(event: string, handler: (event: NativeEvent<T>) => void): void {
  const latest = useRef(handler);
  latest.current = handler;
  useEffect(() => subscribe<T>(event, (e) => latest.current(e)), [event]);
}
