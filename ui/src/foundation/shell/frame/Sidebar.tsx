// The sidebar: the space switcher, the section bar and the chosen section's
// panel. The panels come with the features they show, which mount them
// (frameSlots); until then each shows only its heading. A panel may draw the
// heading itself, with its own buttons beside it.
import { useUIStore } from "../../stores/uiStore";
import { mountedSpaceSwitcher, panelOwnsHeading, sectionPanel } from "./frameSlots";
import { SIDEBAR_SECTIONS } from "./sections";

export function Sidebar() {
  const active = useUIStore((s) => s.activeSection);
  const setActive = useUIStore((s) => s.setActiveSection);
  const current = SIDEBAR_SECTIONS.find((s) => s.id === active) ?? SIDEBAR_SECTIONS[0];
  const SpaceSwitcher = mountedSpaceSwitcher();
  const Panel = sectionPanel(current.id);
  return (
    <aside className="sidebar">
      {SpaceSwitcher && <SpaceSwitcher />}
      <nav className="section-bar" aria-label="Sections">
        {SIDEBAR_SECTIONS.map((section) => (
          <button
            key={section.id}
            className={section.id === active ? "section active" : "section"}
            aria-pressed={section.id === active}
            onClick={() => setActive(section.id)}
          >
            {section.label}
          </button>
        ))}
      </nav>
      <section className="section-panel" data-section={current.id} aria-label={current.label}>
        {!(Panel && panelOwnsHeading(current.id)) && <h2 className="panel-heading">{current.label}</h2>}
        {Panel && <Panel />}
      </section>
    </aside>
  );
}
