// The shortcuts worth knowing from the start: quick ask, the chat and the
// sidebar, with the platform's command key.
import { START_TEXTS } from "../shared/texts";

export const commandKey = (platform: string = typeof navigator === "undefined" ? "" : navigator.platform): string => (/mac/i.test(platform) ? "⌘" : "Ctrl");

export function ShortcutStrip() {
  const key = commandKey();
  const shortcuts = [
    [START_TEXTS.quickAsk, "K"],
    [START_TEXTS.chat, "L"],
    [START_TEXTS.sidebar, "B"],
  ] as const;
  return (
    <ul className="shortcut-strip" aria-label="Shortcuts">
      {shortcuts.map(([label, letter]) => (
        <li key={label}>
          <span>{label}</span>
          <kbd>
            {key} {letter}
          </kbd>
        </li>
      ))}
    </ul>
  );
}
