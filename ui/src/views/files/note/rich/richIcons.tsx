// The rich editor toolbar's marks, drawn with the frame's icon.
import { Icon } from "../../../../foundation/shell/frame/frameIcons";

export const BoldIcon = () => (
  <Icon size={15}>
    <path d="M4.5 2.5h4.2a2.6 2.6 0 0 1 0 5.2H4.5zM4.5 7.7h4.9a2.9 2.9 0 0 1 0 5.8H4.5z" strokeWidth="1.7" />
  </Icon>
);

export const ItalicIcon = () => (
  <Icon size={15}>
    <path d="M6.5 2.5h6M3.5 13.5h6M9.6 2.5 6.4 13.5" />
  </Icon>
);

export const HeadingIcon = ({ level }: { level: number }) => (
  <Icon size={15}>
    <path d="M2 3v10M8 3v10M2 8h6" />
    <text x="10.2" y="13.4" fontSize="7" fill="currentColor" stroke="none" fontFamily="inherit" fontWeight="600">
      {level}
    </text>
  </Icon>
);

export const BulletListIcon = () => (
  <Icon size={15}>
    <path d="M6 4h8M6 8h8M6 12h8" />
    <circle cx="2.6" cy="4" r="0.9" fill="currentColor" />
    <circle cx="2.6" cy="8" r="0.9" fill="currentColor" />
    <circle cx="2.6" cy="12" r="0.9" fill="currentColor" />
  </Icon>
);

export const NumberedListIcon = () => (
  <Icon size={15}>
    <path d="M6.5 4h7.5M6.5 8h7.5M6.5 12h7.5" />
    <path d="M2.2 2.8l1-.6v3.6M1.9 9.8h2.2M2 7.6c.3-.6 2-.7 2 .3 0 .8-2.1 1.4-2.1 1.9" strokeWidth="1.1" />
  </Icon>
);

export const QuoteIcon = () => (
  <Icon size={15}>
    <path d="M3 3.5v9M6.5 5h7M6.5 8h7M6.5 11h5" />
  </Icon>
);

export const CodeBlockIcon = () => (
  <Icon size={15}>
    <path d="M5.5 4.5 2 8l3.5 3.5M10.5 4.5 14 8l-3.5 3.5M9 3 7 13" />
  </Icon>
);

export const EquationIcon = () => (
  <Icon size={15}>
    <path d="M12 3H4l4.2 5L4 13h8" />
  </Icon>
);

export const ImageIcon = () => (
  <Icon size={15}>
    <rect x="2" y="3" width="12" height="10" rx="1.5" />
    <circle cx="5.8" cy="6.4" r="1.2" />
    <path d="M2.5 12l3.8-3.6 2.6 2.4 2-1.8 2.6 2.6" />
  </Icon>
);
