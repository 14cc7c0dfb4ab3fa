// The Workspace section's marks, drawn with the frame's icon.
import { Icon } from "../../foundation/shell/frame/frameIcons";

export const NewFileIcon = () => (
  <Icon size={15}>
    <path d="M9 2H4.5A1.5 1.5 0 0 0 3 3.5v9A1.5 1.5 0 0 0 4.5 14H8" />
    <path d="M9 2l4 4v2" />
    <path d="M12 10.5v4M10 12.5h4" />
  </Icon>
);

export const NewFolderIcon = () => (
  <Icon size={15}>
    <path d="M8 13H3.5A1.5 1.5 0 0 1 2 11.5v-7A1.5 1.5 0 0 1 3.5 3h2.6l1.4 1.6h5A1.5 1.5 0 0 1 14 6.1V8.5" />
    <path d="M12 10.5v4M10 12.5h4" />
  </Icon>
);

export const UploadIcon = () => (
  <Icon size={15}>
    <path d="M8 10.5V2.5M5 5.5l3-3 3 3" />
    <path d="M2.5 10.5v2A1.5 1.5 0 0 0 4 14h8a1.5 1.5 0 0 0 1.5-1.5v-2" />
  </Icon>
);

export const CheckMarkdownIcon = () => (
  <Icon size={15}>
    <path d="M9 2H4.5A1.5 1.5 0 0 0 3 3.5v9A1.5 1.5 0 0 0 4.5 14h3" />
    <path d="M9 2l4 4v1.5" />
    <path d="M9.5 12l1.7 1.7 3-3.4" />
  </Icon>
);

export const FolderIcon = ({ open }: { open: boolean }) =>
  open ? (
    <Icon size={14}>
      <path d="M2 12V4.5A1.5 1.5 0 0 1 3.5 3h2.6l1.4 1.6h4.5A1.5 1.5 0 0 1 13.5 6.1V7" />
      <path d="M2 12l1.6-4.2A1.2 1.2 0 0 1 4.7 7H14l-1.7 4.5a1 1 0 0 1-1 .5H2z" />
    </Icon>
  ) : (
    <Icon size={14}>
      <path d="M2 11.5v-7A1.5 1.5 0 0 1 3.5 3h2.6l1.4 1.6h5A1.5 1.5 0 0 1 14 6.1v5.4a1.5 1.5 0 0 1-1.5 1.5h-9A1.5 1.5 0 0 1 2 11.5z" />
    </Icon>
  );

export const FileIcon = () => (
  <Icon size={14}>
    <path d="M9.5 2H4.5A1.5 1.5 0 0 0 3 3.5v9A1.5 1.5 0 0 0 4.5 14h7a1.5 1.5 0 0 0 1.5-1.5V5.5z" />
    <path d="M9.5 2v3.5H13" />
  </Icon>
);

export const ChevronIcon = ({ open }: { open: boolean }) => (
  <span className={open ? "ws-chevron open" : "ws-chevron"}>
    <Icon size={10}>
      <path d="M6 4l4 4-4 4" />
    </Icon>
  </span>
);

export const RenameIcon = () => (
  <Icon size={13}>
    <path d="M10.5 2.5l3 3L6 13H3v-3z" />
  </Icon>
);

export const DeleteIcon = () => (
  <Icon size={13}>
    <path d="M3 4.5h10M6.5 4.5V3h3v1.5M4.5 4.5l.6 8.2a1.3 1.3 0 0 0 1.3 1.3h3.2a1.3 1.3 0 0 0 1.3-1.3l.6-8.2" />
  </Icon>
);

export const KnowledgeIcon = () => (
  <Icon size={13}>
    <path d="M3 3.5A1.5 1.5 0 0 1 4.5 2H13v10H4.5A1.5 1.5 0 0 0 3 13.5z" />
    <path d="M3 13.5A1.5 1.5 0 0 0 4.5 15H13v-3" />
    <path d="M8 5v4M6 7h4" />
  </Icon>
);

export const ClearIcon = () => (
  <Icon size={12}>
    <path d="M4 4l8 8M12 4l-8 8" />
  </Icon>
);

export const SearchIcon = () => (
  <Icon size={13}>
    <circle cx="7" cy="7" r="4.5" />
    <path d="M10.5 10.5L14 14" />
  </Icon>
);
