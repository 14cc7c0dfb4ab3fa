// The small tooltip of a chip, shown while the pointer is over it or it has
// the keyboard's focus.
import type { ReactNode } from "react";

export function HoverTip({ open, children }: { open: boolean; children: ReactNode }) {
  if (!open) return null;
  return (
    <span role="tooltip" className="md-chip-tip">
      {children}
    </span>
  );
}
