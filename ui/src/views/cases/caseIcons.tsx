// The marks of open and closed cases, and the fold chevron.
import { Icon } from "../../foundation/shell/frame/frameIcons";

/** An open case: a ring with a dot, still being worked. */
export const OpenCaseIcon = ({ size = 14 }: { size?: number }) => (
  <Icon size={size}>
    <circle cx="8" cy="8" r="5.5" />
    <circle cx="8" cy="8" r="1.2" fill="currentColor" stroke="none" />
  </Icon>
);

/** A closed case: a ring with a tick. */
export const ClosedCaseIcon = ({ size = 14 }: { size?: number }) => (
  <Icon size={size}>
    <circle cx="8" cy="8" r="5.5" />
    <path d="M5.6 8.2l1.7 1.7 3.2-3.5" />
  </Icon>
);

export const CaseStateIcon = ({ open, size }: { open: boolean; size?: number }) => (
  <span className={open ? "case-state open" : "case-state closed"} aria-hidden="true">
    {open ? <OpenCaseIcon size={size} /> : <ClosedCaseIcon size={size} />}
  </span>
);

export const FoldIcon = ({ open }: { open: boolean }) => (
  <Icon size={12}>
    <path d={open ? "M4 6l4 4 4-4" : "M6 4l4 4-4 4"} />
  </Icon>
);
