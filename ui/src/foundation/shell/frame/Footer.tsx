// The window's footer: the mark and "Zelt", the place of the sync chip, and
// the notice that answers and knowledge are AI-generated.
import { footerSyncChip } from "./frameSlots";
import { SparkIcon } from "./frameIcons";
import { ZeltLogo } from "./ZeltLogo";

export const AI_NOTICE_TIP =
  "Zelt's answers and extracted knowledge are AI-generated. Verify against the source documents and OEM procedures before acting.";

export function Footer() {
  const SyncChip = footerSyncChip();
  return (
    <footer className="footer">
      <div className="footer-brand">
        <ZeltLogo size={13} />
        <span>Zelt</span>
      </div>
      <div className="footer-sync" data-slot="sync-chip">
        {SyncChip && <SyncChip />}
      </div>
      <span className="ai-notice" title={AI_NOTICE_TIP}>
        <SparkIcon />
        AI-generated
      </span>
    </footer>
  );
}
