// The places the space views leave for the joining and invitation views: the
// join dialog in the switcher's menu, and the owner's invitation tools in the
// members view. Each is filled once before the frame is drawn; until then the
// menu offers no join and the members view shows its own tools only.
import type { ComponentType } from "react";

import type { GitConfig } from "../../foundation/native";
import type { SpaceEntry } from "./shared";

export interface JoinDialogProps {
  /** An invitation link opened from outside, put into the field. */
  link?: string;
  /** The joined space; the switcher enters it. */
  onJoined: (space: SpaceEntry) => void;
  /** Back to the space list. */
  onCancel: () => void;
}

export interface OwnerToolsProps {
  spaceId: string;
  spaceName: string;
  config: GitConfig | null;
}

let joinDialog: ComponentType<JoinDialogProps> | null = null;
let ownerTools: ComponentType<OwnerToolsProps> | null = null;

export function setJoinDialog(view: ComponentType<JoinDialogProps> | null): void {
  joinDialog = view;
}

export const mountedJoinDialog = (): ComponentType<JoinDialogProps> | null => joinDialog;

export function setOwnerTools(view: ComponentType<OwnerToolsProps> | null): void {
  ownerTools = view;
}

export const mountedOwnerTools = (): ComponentType<OwnerToolsProps> | null => ownerTools;
