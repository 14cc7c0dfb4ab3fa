// Three bars where rows are still loading.
import { SECTION_TEXTS } from "./workspaceTexts";

export function PlaceholderBars() {
  return (
    <ul className="ws-placeholder" aria-busy="true" aria-label={SECTION_TEXTS.loading}>
      <li className="ws-placeholder-bar" />
      <li className="ws-placeholder-bar" />
      <li className="ws-placeholder-bar" />
    </ul>
  );
}
