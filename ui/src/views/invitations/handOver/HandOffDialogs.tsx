// The hand-over and share dialogs over the frame, one at a time, opened from
// any view by a window event: a machine's row in the System Index and a case
// call `openHandOver` and `openShareMachine`. The hand-over's share goes on in
// the share dialog.
import { useEffect, useState } from "react";

import { PAGE_EVENTS, sendPageEvent } from "../../../foundation/shell";
import type { HandOverMoment } from "../../../invitations";
import { ShareMachineDialog, type SharedMachine } from "../share/ShareMachineDialog";
import { HandOverDialog } from "./HandOverDialog";

type Shown = { kind: "hand-over"; moment: HandOverMoment; seq: number } | { kind: "share"; machine: SharedMachine; seq: number } | null;

let opened = 0;

export function openHandOver(moment: HandOverMoment): void {
  sendPageEvent(PAGE_EVENTS.openHandOver, moment);
}

export function openShareMachine(machine: SharedMachine): void {
  sendPageEvent(PAGE_EVENTS.openShareMachine, machine);
}

const isMoment = (m: unknown): m is HandOverMoment =>
  typeof m === "object" && m !== null && ["machine", "stuck_case", "solved_case"].includes((m as { kind?: unknown }).kind as string);
const isMachine = (m: unknown): m is SharedMachine =>
  typeof m === "object" && m !== null && typeof (m as SharedMachine).equipmentKey === "string" && typeof (m as SharedMachine).name === "string";

export function HandOffDialogs() {
  const [shown, setShown] = useState<Shown>(null);
  useEffect(() => {
    const handOver = (e: Event) => {
      const moment = (e as CustomEvent<unknown>).detail;
      if (isMoment(moment)) setShown({ kind: "hand-over", moment, seq: ++opened });
    };
    const share = (e: Event) => {
      const machine = (e as CustomEvent<unknown>).detail;
      if (isMachine(machine)) setShown({ kind: "share", machine, seq: ++opened });
    };
    window.addEventListener(PAGE_EVENTS.openHandOver, handOver);
    window.addEventListener(PAGE_EVENTS.openShareMachine, share);
    return () => {
      window.removeEventListener(PAGE_EVENTS.openHandOver, handOver);
      window.removeEventListener(PAGE_EVENTS.openShareMachine, share);
    };
  }, []);
  const close = () => setShown(null);
  if (shown?.kind === "hand-over")
    return (
      <HandOverDialog
        key={shown.seq}
        moment={shown.moment}
        onClose={close}
        onShare={(machine) => setShown({ kind: "share", machine, seq: ++opened })}
      />
    );
  if (shown?.kind === "share") return <ShareMachineDialog key={shown.seq} machine={shown.machine} onClose={close} />;
  return null;
}
