// "Versions": opens the versions dialog of a record or a workspace file.
import { useCallback, useState } from "react";

import { VersionsDialog, type VersionsDialogProps } from "./VersionsDialog";
import { VERSIONS_TEXTS as T } from "./versionsTexts";

export type VersionsButtonProps = Omit<VersionsDialogProps, "onClose"> & { className?: string; label?: string };

export function VersionsButton({ className, label, ...dialog }: VersionsButtonProps) {
  const [open, setOpen] = useState(false);
  const close = useCallback(() => setOpen(false), []);
  return (
    <>
      <button className={className ?? "button"} onClick={() => setOpen(true)}>
        {label ?? T.button}
      </button>
      {open && <VersionsDialog {...dialog} onClose={close} />}
    </>
  );
}
