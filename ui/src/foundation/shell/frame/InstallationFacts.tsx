// Who and where this installation is: the identity's id, the signed-in name
// and the data directory, as the start page shows them.
import { useEffect, useState } from "react";

import { errorText } from "../../native";
import { useSpaceStore } from "../../stores/spaceStore";
import { zeltDataDir } from "../start/dataDir";

type Folder = { state: "loading" } | { state: "ok"; path: string } | { state: "failed"; text: string };

const TEXTS = { installation: "Installation", signedInAs: "Signed in as", dataDirectory: "Data directory", reading: "Reading…" };

export function InstallationFacts({ className }: { className?: string }) {
  const id = useSpaceStore((s) => s.currentUserId);
  const login = useSpaceStore((s) => s.localLogin);
  const [folder, setFolder] = useState<Folder>({ state: "loading" });
  useEffect(() => {
    let live = true;
    zeltDataDir().then(
      (path) => live && setFolder({ state: "ok", path }),
      (e) => live && setFolder({ state: "failed", text: errorText(e) }),
    );
    return () => {
      live = false;
    };
  }, []);
  return (
    <dl className={className}>
      <dt>{TEXTS.installation}</dt>
      <dd id="identity-id">{id}</dd>
      <dt>{TEXTS.signedInAs}</dt>
      <dd id="identity-login">{login ?? ""}</dd>
      <dt>{TEXTS.dataDirectory}</dt>
      <dd id="data-dir">
        {folder.state === "loading" && <span className="muted">{TEXTS.reading}</span>}
        {folder.state === "failed" && <span className="failed">{folder.text}</span>}
        {folder.state === "ok" && folder.path}
      </dd>
    </dl>
  );
}
