// The marks of the sidebar's document and knowledge rows, drawn with the frame's icon.
import { Icon } from "../../../foundation/shell/frame/frameIcons";

export const FileIcon = () => (
  <Icon size={14}>
    <path d="M9.5 2H4.5A1.5 1.5 0 0 0 3 3.5v9A1.5 1.5 0 0 0 4.5 14h7a1.5 1.5 0 0 0 1.5-1.5V5.5z" />
    <path d="M9.5 2v3.5H13" />
  </Icon>
);

export const PlusIcon = () => (
  <Icon size={14}>
    <path d="M8 3v10M3 8h10" />
  </Icon>
);

export const IndexIcon = () => (
  <Icon size={14}>
    <path d="M3 3.5h10M3 6.5h7M3 9.5h10M3 12.5h6" />
  </Icon>
);
