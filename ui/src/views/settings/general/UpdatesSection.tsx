// Updates: the version, automatic installs, and "Check for updates" with its
// answer. A build without an update feed says so and installs nothing.
import { useEffect, useState } from "react";

import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { Row, Section, Switch } from "../parts";
import { hasUpdateFeed } from "../updates/updateFeed";
import { checkForUpdatesNow } from "../updates/updates";
import { AVAILABLE_TEXT, CHECKING, latestText, NO_FEED_TEXT, UNREACHABLE_TEXT } from "../updates/updateTexts";
import { AUTO_UPDATE_LABEL, AUTO_UPDATE_TEXT } from "./generalTexts";

export function UpdatesSection() {
  const version = useSettingsStore((s) => s.appVersion);
  const autoUpdate = useSettingsStore((s) => s.autoUpdate);
  const [result, setResult] = useState<{ text: string; failed: boolean } | null>(null);
  const [checking, setChecking] = useState(false);
  const [hasFeed, setHasFeed] = useState(false);
  useEffect(() => {
    let live = true;
    void hasUpdateFeed().then((has) => live && setHasFeed(has));
    return () => {
      live = false;
    };
  }, []);

  const check = async () => {
    setChecking(true);
    setResult(null);
    const outcome = await checkForUpdatesNow();
    setChecking(false);
    if (outcome === "latest") setResult({ text: latestText(version), failed: false });
    else if (outcome === "available") setResult({ text: AVAILABLE_TEXT, failed: false });
    else if (outcome === "no_feed") setResult({ text: NO_FEED_TEXT, failed: false });
    else setResult({ text: UNREACHABLE_TEXT, failed: true });
  };

  return (
    <Section title="Updates">
      <Row label="Version">
        <span className="settings-value">{version}</span>
      </Row>
      <Switch
        label={AUTO_UPDATE_LABEL}
        description={AUTO_UPDATE_TEXT}
        checked={autoUpdate}
        disabled={!hasFeed}
        onChange={(on) => useSettingsStore.getState().updateSettings({ autoUpdate: on })}
      />
      <div className="settings-actions">
        <button className="button" disabled={checking} onClick={() => void check()}>
          Check for updates
        </button>
        {checking && <span className="muted" role="status">{CHECKING}</span>}
        {result && (
          <span className={result.failed ? "failed" : "muted"} role="status">
            {result.text}
          </span>
        )}
      </div>
    </Section>
  );
}
