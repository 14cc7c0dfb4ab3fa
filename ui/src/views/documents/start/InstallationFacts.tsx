// Who and where this installation is: the identity's id, the signed-in name
// and the data directory, in small print at the foot of the start pane.
import { useEffect, useState } from "react";

import { errorText } from "../../../foundation/native";
import { zeltDataDir } from "../../../foundation/shell/start/dataDir";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { START_TEXTS } from "../shared/texts";

type Folder = { state: "loading" } | { state: "ok"; path: string } | { state: "failed"; text: string };

export function InstallationFacts() {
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
    <dl className="installation-facts">
      <dt>{START_TEXTS.installation}</dt>
      <dd id="identity-id">{id}</dd>
      <dt>{START_TEXTS.signedInAs}</dt>
      <dd id="identity-login">{login ?? ""}</dd>
      <dt>{START_TEXTS.dataDirectory}</dt>
      <dd id="data-dir">
        {folder.state === "loading" && <span className="muted">{START_TEXTS.reading}</span>}
        {folder.state === "failed" && <span className="failed">{folder.text}</span>}
        {folder.state === "ok" && folder.path}
      </dd>
    </dl>
  );
}
