// A value that follows another once it has stood still for a while: the
// sidebar's filters search 300 ms after the last key.
import { useEffect, useState } from "react";

export const FILTER_DEBOUNCE_MS = 300;

export function useDebouncedValue<T>(value: T, ms: number = FILTER_DEBOUNCE_MS): T {
  const [settled, setSettled] = useState(value);
  useEffect(() => {
    const timer = setTimeout(() => setSettled(value), ms);
    return () => clearTimeout(timer);
  }, [value, ms]);
  return settled;
}
