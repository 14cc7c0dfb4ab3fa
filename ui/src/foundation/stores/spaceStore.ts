// Who is using the window and which space is current. Non-component code
// (the data layer's stamps and space filters) reads it with getState().
import { create } from "zustand";

export interface CurrentUser {
  /** The local identity's id. */
  id: string;
  /** The personal space's id (equal to `id`). */
  orgId: string;
  teamId: string;
  name: string;
  email: string;
  role: string;
}

export type SpaceKind = "personal" | "team";
export type AccountKind = "local";

export interface SpaceState {
  currentUser: CurrentUser | null;
  currentUserId: string;
  /** The current space. */
  orgId: string;
  personalOrgId: string;
  spaceKind: SpaceKind;
  accountKind: AccountKind | null;
  localLogin: string | null;
  setCurrentUser: (user: CurrentUser | null, accountKind?: AccountKind) => void;
  setDisplayName: (name: string) => void;
  setLocalLogin: (login: string | null) => void;
  setCurrentSpace: (spaceId: string, kind: SpaceKind) => void;
}

export const useSpaceStore = create<SpaceState>()((set, get) => ({
  currentUser: null,
  currentUserId: "",
  orgId: "",
  personalOrgId: "",
  spaceKind: "personal",
  accountKind: null,
  localLogin: null,
  setCurrentUser: (user, accountKind = "local") =>
    set({
      currentUser: user,
      currentUserId: user?.id ?? "",
      orgId: user?.orgId ?? "",
      personalOrgId: user?.orgId ?? "",
      spaceKind: "personal",
      accountKind: user ? accountKind : null,
    }),
  setDisplayName: (name) => {
    const user = get().currentUser;
    if (user && user.name !== name) set({ currentUser: { ...user, name } });
  },
  setLocalLogin: (localLogin) => set({ localLogin }),
  setCurrentSpace: (orgId, spaceKind) => set({ orgId, spaceKind }),
}));
