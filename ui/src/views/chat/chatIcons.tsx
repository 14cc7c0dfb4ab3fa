// The chat panel's line icons, drawn with the frame's icon frame.
import { Icon } from "../../foundation/shell/frame/frameIcons";

export const HistoryIcon = () => (
  <Icon>
    <path d="M2.5 8a5.5 5.5 0 1 0 1.6-3.9" />
    <path d="M2.5 2.8v2.6h2.6" />
    <path d="M8 5v3.2l2.2 1.4" />
  </Icon>
);

export const NewChatIcon = () => (
  <Icon>
    <path d="M8 3.5v9M3.5 8h9" />
  </Icon>
);

export const PencilIcon = () => (
  <Icon size={13}>
    <path d="M10.5 2.8l2.7 2.7-7.4 7.4H3.1v-2.7z" />
    <path d="M9 4.3l2.7 2.7" />
  </Icon>
);

export const TrashIcon = () => (
  <Icon size={13}>
    <path d="M3 4.5h10M6.5 4.5V3h3v1.5M4.5 4.5l.6 8.5h5.8l.6-8.5" />
  </Icon>
);

export const PaperclipIcon = () => (
  <Icon>
    <path d="M13 7.5l-5.2 5.2a3 3 0 0 1-4.3-4.3l5.6-5.6a2 2 0 0 1 2.8 2.8L6.4 11.1a1 1 0 0 1-1.4-1.4L10 4.7" />
  </Icon>
);

export const SendIcon = () => (
  <Icon>
    <path d="M8 13V3.5M4 7.5l4-4 4 4" />
  </Icon>
);

export const StopIcon = () => (
  <svg className="icon" width="12" height="12" viewBox="0 0 12 12" aria-hidden="true">
    <rect x="1.5" y="1.5" width="9" height="9" rx="1.5" fill="currentColor" />
  </svg>
);

export const ChevronIcon = () => (
  <Icon size={12}>
    <path d="M4.5 6.5L8 10l3.5-3.5" />
  </Icon>
);

export const ArrowDownIcon = () => (
  <Icon size={13}>
    <path d="M8 3v10M4 9l4 4 4-4" />
  </Icon>
);

export const FileIcon = () => (
  <Icon size={13}>
    <path d="M4 2h5l3 3v9H4z" />
    <path d="M9 2v3h3" />
  </Icon>
);
