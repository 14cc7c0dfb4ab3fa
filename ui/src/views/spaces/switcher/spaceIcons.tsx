// The switcher's marks: a person for the personal space, people for a team.
import { Icon } from "../../../foundation/shell/frame/frameIcons";

export const PersonalSpaceIcon = () => (
  <Icon>
    <circle cx="8" cy="5.5" r="2.5" />
    <path d="M3.5 13.5c.6-2.6 2.3-4 4.5-4s3.9 1.4 4.5 4" />
  </Icon>
);

export const TeamSpaceIcon = () => (
  <Icon>
    <circle cx="6" cy="6" r="2.2" />
    <circle cx="11.2" cy="6.6" r="1.8" />
    <path d="M2 13.5c.5-2.3 2-3.6 4-3.6s3.5 1.3 4 3.6" />
    <path d="M10.6 10c1.7 0 2.9 1.1 3.4 3" />
  </Icon>
);

export const ChevronIcon = () => (
  <Icon size={12}>
    <path d="M4.5 6.5 8 10l3.5-3.5" />
  </Icon>
);

export const CheckIcon = () => (
  <Icon size={14}>
    <path d="M3.5 8.5 6.5 11.5 12.5 4.5" />
  </Icon>
);

export const BackIcon = () => (
  <Icon size={14}>
    <path d="M10 3.5 5.5 8l4.5 4.5" />
  </Icon>
);

export const SpaceIcon = ({ kind }: { kind: "personal" | "team" }) => (kind === "team" ? <TeamSpaceIcon /> : <PersonalSpaceIcon />);
