// The panel of a space without a repository: a team space chooses GitHub or
// GitLab, where its people are managed; the personal space signs in to
// GitHub, or in a build without GitHub sign-in goes to the Sync page, which
// connects a repository by its address and a token.
import { useState } from "react";

import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { GITHUB_CLIENT_ID } from "../../../sync/buildSettings";
import { GithubSignIn } from "../connect/GithubSignIn";
import { GitlabConnect } from "../connect/GitlabConnect";
import { PanelSection } from "../parts";
import {
  CONNECT_IN_SETTINGS,
  NOT_CONNECTED_PERSONAL,
  NOT_CONNECTED_PERSONAL_NO_GITHUB,
  NOT_CONNECTED_TEAM,
  ON_GITHUB,
  ON_GITLAB,
  SET_UP_ELSEWHERE,
  SOMEWHERE_ELSE,
  TEAM_HOSTS,
} from "../syncTexts";

type Host = "github" | "gitlab";

export function NotConnected({ space, team, onClose }: { space: string; team: boolean; onClose: () => void }) {
  const [host, setHost] = useState<Host | null>(null);
  const openSettings = () => {
    useSettingsStore.getState().openSettings("sync");
    onClose();
  };
  const elsewhere = !GITHUB_CLIENT_ID && (
    <button className="sync-link" onClick={openSettings}>
      {SET_UP_ELSEWHERE}
    </button>
  );

  if (!team && !GITHUB_CLIENT_ID)
    return (
      <PanelSection>
        <p className="sync-lead">{NOT_CONNECTED_PERSONAL_NO_GITHUB}</p>
        <button className="button primary" onClick={openSettings}>
          {CONNECT_IN_SETTINGS}
        </button>
      </PanelSection>
    );

  if (!team)
    return (
      <PanelSection>
        <p className="sync-lead">{NOT_CONNECTED_PERSONAL}</p>
        <GithubSignIn mode="connect" space={space} />
      </PanelSection>
    );

  return (
    <PanelSection>
      <p className="sync-lead">{NOT_CONNECTED_TEAM}</p>
      {host === null ? (
        <>
          <p className="muted">{TEAM_HOSTS}</p>
          <div className="sync-options">
            <button className="sync-option" disabled={!GITHUB_CLIENT_ID} onClick={() => setHost("github")}>
              {ON_GITHUB}
            </button>
            <button className="sync-option" onClick={() => setHost("gitlab")}>
              {ON_GITLAB}
            </button>
          </div>
          {elsewhere}
        </>
      ) : (
        <>
          {host === "github" ? <GithubSignIn mode="connect" space={space} /> : <GitlabConnect mode="connect" space={space} />}
          <button className="sync-link" onClick={() => setHost(null)}>
            {SOMEWHERE_ELSE}
          </button>
        </>
      )}
    </PanelSection>
  );
}
