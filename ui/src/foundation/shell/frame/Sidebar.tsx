// The sidebar: the space switcher, the section bar and the chosen section's
// panel. The panels come with the features they show, which mount them
// (frameSlots); until then each shows only its heading. A panel may draw the
// heading itself, with its own buttons beside it. The section bar keeps one
// row: in a narrow sidebar the sections other than the open one show only
// their marks, each with its name as the tooltip.
import { useUIStore } from "../../stores/uiStore";
import { mountedSpaceSwitcher, panelOwnsHeading, sectionPanel } from "./frameSlots";
import { SectionIcon, SIDEBAR_SECTIONS } from "./sections";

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
            title={section.label}
            onClick={() => setActive(section.id)}
          >
            <SectionIcon section={section.id} />
            <span className="section-label">{section.label}</span>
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
