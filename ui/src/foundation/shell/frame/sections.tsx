// The sidebar's sections, in the order the section bar shows them, with their marks.
import type { SidebarSection } from "../../stores/uiStore";
import { Icon } from "./frameIcons";

export const SIDEBAR_SECTIONS: readonly { id: SidebarSection; label: string }[] = [
  { id: "workspace", label: "Workspace" },
  { id: "investigations", label: "Troubleshoot" },
  { id: "knowledge", label: "Knowledge" },
  { id: "documents", label: "Documents" },
  { id: "search", label: "Search" },
];

const SECTION_MARKS: Readonly<Record<SidebarSection, React.ReactNode>> = {
  workspace: <path d="M2 11.5v-7A1.5 1.5 0 0 1 3.5 3h2.6l1.4 1.6h5A1.5 1.5 0 0 1 14 6.1v5.4a1.5 1.5 0 0 1-1.5 1.5h-9A1.5 1.5 0 0 1 2 11.5z" />,
  investigations: <path d="M10.2 2.6a3.2 3.2 0 0 0-3.9 4.1L2.6 10.4a1.4 1.4 0 0 0 2 2l3.7-3.7a3.2 3.2 0 0 0 4.1-3.9l-2 2-1.8-.4-.4-1.8z" />,
  knowledge: (
    <>
      <circle cx="4" cy="11" r="1.6" />
      <circle cx="12" cy="11" r="1.6" />
      <circle cx="8" cy="4" r="1.6" />
      <path d="M5 9.6l2.2-4 M11 9.6l-2.2-4 M5.6 11h4.8" />
    </>
  ),
  documents: <path d="M4 2h5l3 3v9H4z M9 2v3h3 M6 8.5h4 M6 11h4" />,
  search: (
    <>
      <circle cx="7" cy="7" r="4" />
      <path d="M10 10l3.5 3.5" />
    </>
  ),
};

export function SectionIcon({ section }: { section: SidebarSection }) {
  return <Icon size={14}>{SECTION_MARKS[section]}</Icon>;
}
