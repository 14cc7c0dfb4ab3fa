// Whether the space switcher's menu is open and what it shows. Other views
// open it too: an invitation link opens it on the join dialog.
import { create } from "zustand";

import type { FormerSpace } from "../../../foundation/native";
import type { SpaceEntry } from "../shared";

export type SwitcherView =
  | { kind: "list" }
  | { kind: "create" }
  | { kind: "rename" }
  | { kind: "join"; link?: string }
  | { kind: "members" }
  | { kind: "deleted" }
  | { kind: "remove-data"; space: FormerSpace }
  | { kind: "stop-switch"; target: SpaceEntry };

export interface SwitcherState {
  open: boolean;
  view: SwitcherView;
  openSwitcher: (view?: SwitcherView) => void;
  showView: (view: SwitcherView) => void;
  closeSwitcher: () => void;
}

const LIST: SwitcherView = { kind: "list" };

export const useSwitcherStore = create<SwitcherState>()((set) => ({
  open: false,
  view: LIST,
  openSwitcher: (view = LIST) => set({ open: true, view }),
  showView: (view) => set({ view }),
  closeSwitcher: () => set({ open: false, view: LIST }),
}));
