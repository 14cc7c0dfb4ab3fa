// The question over the frame when the user left a team space on another
// computer while this one still has them in it: keep it here, or leave here
// too (the same leave as from the members view). Asked once per leave; looked
// for when the window opens, when the signed-in user changes and after every
// sync.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";

import { EVENTS, errorText, useNativeEvent } from "../../../foundation/native";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { formatAgo } from "../shared";
import { LEAVE_ELSEWHERE_TEXTS, LEAVE_TEXTS } from "../spaceTexts";
import { SpaceDialog } from "../switcher/SpaceDialog";
import { answerLeaveElsewhere, leaveElsewhereKeys, openLeaveElsewhere, type LeaveElsewhere } from "./leaveElsewhere";
import { isLeaving } from "./leavingStore";
import { leaveSpace } from "./leaveSpace";

const keyOf = (userId: string, leave: LeaveElsewhere) => `${userId}:${leave.spaceId}:${leave.leftAt}`;

function Question({ userId, leave, onClosed }: { userId: string; leave: LeaveElsewhere; onClosed: () => void }) {
  const [busy, setBusy] = useState(false);
  const [failure, setFailure] = useState<string | null>(null);
  const space = leave.name || LEAVE_ELSEWHERE_TEXTS.someSpace;

  const answer = async (): Promise<boolean> => {
    try {
      await answerLeaveElsewhere(userId, leave);
      return true;
    } catch (e) {
      setFailure(errorText(e));
      return false;
    }
  };
  const keep = async () => {
    if (await answer()) onClosed();
  };
  const leaveHere = async () => {
    setBusy(true);
    setFailure(null);
    if (!(await answer())) {
      setBusy(false);
      return;
    }
    const outcome = await leaveSpace(leave.spaceId);
    setBusy(false);
    if (!outcome.ok) {
      setFailure(outcome.reason);
      return;
    }
    if (!outcome.unconfirmed) toast.success(LEAVE_TEXTS.left(outcome.name || space));
    for (const warning of outcome.warnings) toast(warning, { duration: 12_000 });
    onClosed();
  };

  const title = LEAVE_ELSEWHERE_TEXTS.title(space);
  return (
    <SpaceDialog label={title} onCancel={() => void (failure ? onClosed() : keep())} busy={busy} className="leave-elsewhere">
      <p className="confirm-question">{title}</p>
      <p className="confirm-team-note">{LEAVE_ELSEWHERE_TEXTS.said(space, formatAgo(leave.leftAt))}</p>
      <p className="confirm-team-note">{LEAVE_ELSEWHERE_TEXTS.question(space)}</p>
      {failure ? (
        <p className="failed space-view-note" role="alert">
          {failure}
        </p>
      ) : (
        <p className="confirm-team-note">{LEAVE_ELSEWHERE_TEXTS.once(space)}</p>
      )}
      <div className="confirm-actions">
        {failure ? (
          <button className="button" data-autofocus onClick={onClosed}>
            {LEAVE_ELSEWHERE_TEXTS.close}
          </button>
        ) : (
          <>
            <button className="button" data-autofocus disabled={busy} onClick={() => void keep()}>
              {LEAVE_ELSEWHERE_TEXTS.keep}
            </button>
            <button className="button danger" disabled={busy} onClick={() => void leaveHere()}>
              {busy ? LEAVE_TEXTS.busy : LEAVE_ELSEWHERE_TEXTS.leave}
            </button>
          </>
        )}
      </div>
    </SpaceDialog>
  );
}

export function LeaveElsewhereQuestion() {
  const userId = useSpaceStore((s) => s.currentUserId);
  const queries = useQueryClient();
  const open = useQuery({
    queryKey: leaveElsewhereKeys.of(userId),
    queryFn: () => openLeaveElsewhere(userId),
    enabled: userId !== "",
  });
  // Shown from the moment it is first read until the user closes it, even while a leave changes what the read gives.
  const [shown, setShown] = useState<LeaveElsewhere | null>(null);
  // Closed this run: a read from before the answer was kept must not ask again.
  const closedOnes = useRef(new Set<string>());
  useNativeEvent(EVENTS.syncStatus, () => void queries.invalidateQueries({ queryKey: leaveElsewhereKeys.all }));
  useEffect(() => setShown(null), [userId]);
  useEffect(() => {
    const next = open.data;
    if (shown || !next || isLeaving(next.spaceId) || closedOnes.current.has(keyOf(userId, next))) return;
    setShown(next);
  }, [open.data, shown, userId]);
  if (!shown) return null;
  const closed = () => {
    closedOnes.current.add(keyOf(userId, shown));
    setShown(null);
    void queries.invalidateQueries({ queryKey: leaveElsewhereKeys.all });
  };
  return <Question key={keyOf(userId, shown)} userId={userId} leave={shown} onClosed={closed} />;
}
