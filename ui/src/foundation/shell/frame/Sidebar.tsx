// The sidebar: the space switcher, the section bar and the chosen section's
// panel. The panels come with the features they show; until then each is empty.
import { useUIStore } from "../../stores/uiStore";
import { mountedSpaceSwitcher } from "./frameSlots";
import { SIDEBAR_SECTIONS } from "./sections";

export function Sidebar() {
  const active = useUIStore((s) => s.activeSection);
  const setActive = useUIStore((s) => s.setActiveSection);
  const current = SIDEBAR_SECTIONS.find((s) => s.id === active) ?? SIDEBAR_SECTIONS[0];
  const SpaceSwitcher = mountedSpaceSwitcher();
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
        <h2 className="panel-heading">{current.label}</h2>
      </section>
    </aside>
  );
}
