// The settings window: a modal over the frame with the page list on the left
// and the chosen page on the right. It opens on the last page chosen; Escape
// or "Done" closes it, and the focus goes back where it was.
import { useEffect, useRef } from "react";

import { holdFocusPlace } from "../../foundation/shell/popup/focusReturn";
import { useSettingsStore } from "../../foundation/stores/settingsStore";
import { hasModalLayer } from "../common/modalLayers";
import { AiPage } from "./ai/AiPage";
import { GeneralPage } from "./general/GeneralPage";
import { PageHead } from "./parts";
import { SETTINGS_PAGES, settingsPageOf, settingsPageSummary, settingsPageView, type SettingsPage } from "./settingsPages";
import "./settings.css";

function PageBody({ page }: { page: SettingsPage }) {
  if (page.name === "general") return <GeneralPage />;
  if (page.name === "ai") return <AiPage />;
  const View = settingsPageView(page.name);
  return View ? <View /> : <PageHead title={page.label} hint={page.hint} />;
}

export function SettingsWindow() {
  const open = useSettingsStore((s) => s.settingsOpen);
  const category = useSettingsStore((s) => s.settingsCategory);
  const dialog = useRef<HTMLDivElement>(null);
  const page = settingsPageOf(category);

  useEffect(() => {
    if (!open) return;
    const giveBack = holdFocusPlace();
    dialog.current?.focus();
    const onKey = (e: KeyboardEvent) => {
      // A question open over the window answers Escape itself.
      if (e.key === "Escape" && !hasModalLayer()) {
        e.stopPropagation();
        useSettingsStore.getState().closeSettings();
      }
    };
    window.addEventListener("keydown", onKey, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      giveBack();
    };
  }, [open]);

  if (!open) return null;
  const close = () => useSettingsStore.getState().closeSettings();
  return (
    <div className="settings-backdrop" onMouseDown={(e) => e.target === e.currentTarget && close()}>
      <div className={page.wide ? "settings-window wide" : "settings-window"} role="dialog" aria-modal="true" aria-label="Settings" tabIndex={-1} ref={dialog}>
        <nav className="settings-nav" aria-label="Settings pages">
          <h1>Settings</h1>
          {SETTINGS_PAGES.map((p) => (
            <button
              key={p.name}
              className={p.name === page.name ? "settings-nav-item chosen" : "settings-nav-item"}
              aria-current={p.name === page.name ? "page" : undefined}
              onClick={() => useSettingsStore.getState().setSettingsCategory(p.name)}
            >
              <span className="settings-nav-label">{p.label}</span>
              <span className="settings-nav-summary">{settingsPageSummary(p)}</span>
            </button>
          ))}
        </nav>
        <div className="settings-main">
          <div className="settings-page" key={page.name}>
            <PageBody page={page} />
          </div>
          <footer className="settings-footer">
            <button className="button primary" onClick={close}>
              Done
            </button>
          </footer>
        </div>
      </div>
    </div>
  );
}
