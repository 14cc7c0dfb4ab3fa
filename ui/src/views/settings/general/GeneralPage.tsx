// The General page: account, appearance, updates, diagnostics, shortcuts,
// the data folder, the commands switch and the calculations.
import type { Theme } from "../../../foundation/shell/page/theme";
import { useSettingsStore } from "../../../foundation/stores/settingsStore";
import { useSpaceStore } from "../../../foundation/stores/spaceStore";
import { useUIStore } from "../../../foundation/stores/uiStore";
import { PageHead, Row, Section, Switch } from "../parts";
import { CalculationsSection } from "./CalculationsSection";
import { DataFolderSection } from "./DataFolderSection";
import { DiagnosticsSection } from "./DiagnosticsSection";
import * as T from "./generalTexts";
import { UpdatesSection } from "./UpdatesSection";

const APPEARANCES: readonly (readonly [Theme, string])[] = [
  ["light", "Light"],
  ["dark", "Dark"],
  ["system", "System"],
];

function AccountSection() {
  const name = useSpaceStore((s) => s.currentUser?.name?.trim() ?? "");
  return (
    <Section title="Account">
      <Row label="Name">
        <span className="settings-value">{name || "You"}</span>
      </Row>
    </Section>
  );
}

function AppearanceSection() {
  const theme = useUIStore((s) => s.theme);
  return (
    <Section title="Appearance" hint={T.APPEARANCE_HINT}>
      <div className="settings-segmented" role="radiogroup" aria-label="Appearance">
        {APPEARANCES.map(([value, label]) => (
          <button
            key={value}
            role="radio"
            aria-checked={theme === value}
            className={theme === value ? "chosen" : undefined}
            onClick={() => useUIStore.getState().setTheme(value)}
          >
            {label}
          </button>
        ))}
      </div>
    </Section>
  );
}

function ShortcutsSection() {
  return (
    <Section title="Keyboard shortcuts">
      <dl className="settings-shortcuts">
        {T.SHORTCUTS.map(([what, keys]) => (
          <div key={what}>
            <dt>{what}</dt>
            <dd>
              <kbd className="shortcut">{keys}</kbd>
            </dd>
          </div>
        ))}
      </dl>
    </Section>
  );
}

function CommandsSection() {
  const runCommands = useSettingsStore((s) => s.runCommands);
  return (
    <Section title="Commands" hint={T.COMMANDS_HINT}>
      <Switch
        label={T.COMMANDS_LABEL}
        description={T.COMMANDS_TEXT}
        checked={runCommands}
        onChange={(on) => useSettingsStore.getState().updateSettings({ runCommands: on })}
      />
    </Section>
  );
}

export function GeneralPage() {
  return (
    <>
      <PageHead title={T.GENERAL_TITLE} hint={T.GENERAL_HINT} />
      <AccountSection />
      <AppearanceSection />
      <UpdatesSection />
      <DiagnosticsSection />
      <ShortcutsSection />
      <DataFolderSection />
      <CommandsSection />
      <CalculationsSection />
    </>
  );
}
