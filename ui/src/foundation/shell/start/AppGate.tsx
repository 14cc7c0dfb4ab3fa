// The root of the window's content: "Loading..." until the local start is
// done, then the frame; a failed start shows why and can be tried again.
import { useCallback, useEffect, useState } from "react";

import { queryClient } from "../../data";
import { errorText } from "../../native";
import { AppShell } from "../frame/AppShell";
import { SyncBridge } from "../frame/SyncBridge";
import { followDeepLinks } from "./deepLinks";
import { ensureLocalStart } from "./startLocal";
import { markStartPageWhenSettled } from "./startMarks";

type Gate = { state: "starting" } | { state: "started" } | { state: "failed"; text: string };

export const START_FAILED = "Zelt could not start on this computer";

export function AppGate() {
  const [gate, setGate] = useState<Gate>({ state: "starting" });

  const start = useCallback(() => {
    let live = true;
    setGate({ state: "starting" });
    ensureLocalStart().then(
      () => live && setGate({ state: "started" }),
      (e) => live && setGate({ state: "failed", text: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, []);

  useEffect(() => {
    const stopLinks = followDeepLinks();
    const stopStart = start();
    return () => {
      stopStart();
      stopLinks();
    };
  }, [start]);

  useEffect(() => {
    if (gate.state === "started") markStartPageWhenSettled(queryClient);
  }, [gate.state]);

  if (gate.state === "starting") return <div className="gate">Loading...</div>;
  if (gate.state === "failed")
    return (
      <div className="gate gate-failed" role="alert">
        <p>
          {START_FAILED}: {gate.text}
        </p>
        <button className="button" onClick={start}>
          Try again
        </button>
      </div>
    );
  return (
    <>
      <SyncBridge />
      <AppShell />
    </>
  );
}
