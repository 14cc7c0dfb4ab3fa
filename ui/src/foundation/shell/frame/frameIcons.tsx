// The frame's small line icons, drawn in the text colour: the title bar's
// toggles and window buttons, the inspector switch and each tab type's mark.
import type { ReactNode } from "react";

import type { TabType } from "../../stores/tabStore";

/** A 16-unit line icon in the text colour; views draw their own marks with it. */
export function Icon({ children, size = 16 }: { children: ReactNode; size?: number }) {
  return (
    <svg
      className="icon"
      width={size}
      height={size}
      viewBox="0 0 16 16"
      fill="none"
      stroke="currentColor"
      strokeWidth="1.4"
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}

export const SidebarIcon = () => (
  <Icon>
    <rect x="2" y="3" width="12" height="10" rx="1.5" />
    <path d="M6 3v10" />
  </Icon>
);

export const MainWindowIcon = () => (
  <Icon>
    <rect x="2" y="3" width="12" height="10" rx="1.5" />
    <path d="M2 6h12" />
  </Icon>
);

export const ChatIcon = () => (
  <Icon>
    <path d="M2.5 4.5A1.5 1.5 0 0 1 4 3h8a1.5 1.5 0 0 1 1.5 1.5v5A1.5 1.5 0 0 1 12 11H7l-3 2.5V11a1.5 1.5 0 0 1-1.5-1.5z" />
  </Icon>
);

export const SettingsIcon = () => (
  <Icon>
    <circle cx="8" cy="8" r="2" />
    <path d="M8 1.8v1.7M8 12.5v1.7M14.2 8h-1.7M3.5 8H1.8M12.4 3.6l-1.2 1.2M4.8 11.2l-1.2 1.2M12.4 12.4l-1.2-1.2M4.8 4.8L3.6 3.6" />
  </Icon>
);

export const SparkIcon = () => (
  <Icon size={14}>
    <path d="M8 2.5l1.3 3.2 3.2 1.3-3.2 1.3L8 11.5 6.7 8.3 3.5 7l3.2-1.3z" />
  </Icon>
);

export const InspectorIcon = () => (
  <Icon>
    <rect x="2" y="3" width="12" height="10" rx="1.5" />
    <path d="M10 3v10" />
  </Icon>
);

export const MinimizeIcon = () => (
  <Icon size={12}>
    <path d="M3 8h10" />
  </Icon>
);

export const MaximizeIcon = () => (
  <Icon size={12}>
    <rect x="3" y="3" width="10" height="10" rx="0.5" />
  </Icon>
);

export const RestoreIcon = () => (
  <Icon size={12}>
    <rect x="3" y="5" width="8" height="8" rx="0.5" />
    <path d="M5 5V3h8v8h-2" />
  </Icon>
);

export const CloseIcon = ({ size = 12 }: { size?: number }) => (
  <Icon size={size}>
    <path d="M4 4l8 8M12 4l-8 8" />
  </Icon>
);

const file = <path d="M4 2h5l3 3v9H4z M9 2v3h3" />;

const TAB_MARKS: Readonly<Record<TabType, ReactNode>> = {
  welcome: <path d="M2.5 7.5L8 3l5.5 4.5V13h-11z M6.5 13V9.5h3V13" />,
  upload: <path d="M8 11V3 M5 6l3-3 3 3 M3 13h10" />,
  "system-index": <path d="M3 4h10 M3 8h10 M3 12h6" />,
  "kb-document": (
    <>
      {file}
      <path d="M6 8.5h4 M6 11h4" />
    </>
  ),
  "kb-node": (
    <>
      <circle cx="8" cy="8" r="2.2" />
      <path d="M8 2.5v3.3 M8 10.2v3.3 M2.5 8h3.3 M10.2 8h3.3" />
    </>
  ),
  "ontology-node": <path d="M8 3v3 M4 10V8h8v2 M3 10h2v3H3z M11 10h2v3h-2z M7 3h2v3H7z" />,
  "knowledge-graph": (
    <>
      <circle cx="4" cy="11" r="1.6" />
      <circle cx="12" cy="11" r="1.6" />
      <circle cx="8" cy="4" r="1.6" />
      <path d="M5 9.6l2.2-4 M11 9.6l-2.2-4 M5.6 11h4.8" />
    </>
  ),
  investigation: (
    <>
      <circle cx="7" cy="7" r="4" />
      <path d="M10 10l3.5 3.5" />
    </>
  ),
  "inferred-file": <path d="M8 2.5l1.3 3.2 3.2 1.3-3.2 1.3L8 11.5 6.7 8.3 3.5 7l3.2-1.3z M12 12l.6 1.4 1.4.6-1.4.6" />,
  "workspace-file": (
    <>
      {file}
      <path d="M6 9l1 1 2.5-2.5" />
    </>
  ),
  "workspace-view": (
    <>
      <rect x="2.5" y="3" width="11" height="10" rx="1.2" />
      <path d="M2.5 6h11 M4.5 4.5h0 M6 4.5h0" />
    </>
  ),
};

export function TabTypeIcon({ type }: { type: TabType }) {
  return <Icon size={14}>{TAB_MARKS[type] ?? file}</Icon>;
}
