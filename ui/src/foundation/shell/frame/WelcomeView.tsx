// The start page: shown with no tab open and for the welcome tab. Who and
// where this installation is, and in a team space what teammates did.
import { useEffect, useState } from "react";

import { errorText } from "../../native";
import { useSpaceStore } from "../../stores/spaceStore";
import { zeltDataDir } from "../start/dataDir";
import { mountedStartPageNews } from "./frameSlots";

type Folder = { state: "loading" } | { state: "ok"; path: string } | { state: "failed"; text: string };

export function WelcomeView() {
  const id = useSpaceStore((s) => s.currentUserId);
  const login = useSpaceStore((s) => s.localLogin);
  const [folder, setFolder] = useState<Folder>({ state: "loading" });
  const News = mountedStartPageNews();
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
    <div className="welcome">
      <h1>Zelt</h1>
      <p className="muted">Knowledge base for semiconductor equipment engineering teams</p>
      <dl>
        <dt>Installation</dt>
        <dd id="identity-id">{id}</dd>
        <dt>Signed in as</dt>
        <dd id="identity-login">{login ?? ""}</dd>
        <dt>Data directory</dt>
        <dd id="data-dir">
          {folder.state === "loading" && <span className="muted">Reading…</span>}
          {folder.state === "failed" && <span className="failed">{folder.text}</span>}
          {folder.state === "ok" && folder.path}
        </dd>
      </dl>
      {News && <News />}
    </div>
  );
}
