// The switcher's list: the user's spaces with the current one checked, what
// can be done in the current space, and the team spaces that are no longer
// the user's. Arrow keys, Home and End move between the entries.
import { useEffect, useRef, type KeyboardEvent } from "react";

import type { FormerSpace } from "../../../foundation/native";
import type { SpaceEntry } from "../shared";
import { MENU_TEXTS } from "../spaceTexts";
import { CheckIcon, SpaceIcon } from "./spaceIcons";
import type { SwitcherView } from "./switcherStore";

export interface SpaceMenuListProps {
  spaces: readonly SpaceEntry[];
  current: SpaceEntry;
  former: readonly FormerSpace[];
  canJoin: boolean;
  onChoose: (space: SpaceEntry) => void;
  onShow: (view: SwitcherView) => void;
}

const ITEMS = '[role="menuitemradio"], [role="menuitem"]';

function moveFocus(e: KeyboardEvent<HTMLDivElement>): void {
  const items = [...e.currentTarget.querySelectorAll<HTMLElement>(ITEMS)];
  if (items.length === 0) return;
  const at = items.indexOf(document.activeElement as HTMLElement);
  const next =
    e.key === "ArrowDown" ? (at + 1) % items.length
    : e.key === "ArrowUp" ? (at <= 0 ? items.length - 1 : at - 1)
    : e.key === "Home" ? 0
    : e.key === "End" ? items.length - 1
    : null;
  if (next === null) return;
  e.preventDefault();
  items[next]!.focus();
}

export function SpaceMenuList({ spaces, current, former, canJoin, onChoose, onShow }: SpaceMenuListProps) {
  const menu = useRef<HTMLDivElement>(null);
  useEffect(() => {
    menu.current?.querySelector<HTMLElement>('[aria-checked="true"]')?.focus();
  }, []);
  const team = current.kind === "team";
  const owner = current.role === "owner";
  return (
    <div className="space-menu-list" role="menu" aria-label={MENU_TEXTS.menu} ref={menu} onKeyDown={moveFocus}>
      <div className="space-menu-group" role="group">
        {spaces.map((space) => (
          <button
            key={space.id}
            role="menuitemradio"
            aria-checked={space.id === current.id}
            className="space-menu-item space-entry"
            onClick={() => onChoose(space)}
          >
            <SpaceIcon kind={space.kind} />
            <span className="space-menu-name">{space.name}</span>
            {space.id === current.id && <CheckIcon />}
          </button>
        ))}
      </div>
      <div className="space-menu-group" role="group">
        <button role="menuitem" className="space-menu-item" onClick={() => onShow({ kind: "create" })}>
          {MENU_TEXTS.newTeamSpace}
        </button>
        {canJoin && (
          <button role="menuitem" className="space-menu-item" onClick={() => onShow({ kind: "join" })}>
            {MENU_TEXTS.join}
          </button>
        )}
        {team && (
          <button role="menuitem" className="space-menu-item" onClick={() => onShow({ kind: "members" })}>
            {MENU_TEXTS.members(current.name)}
          </button>
        )}
        <button role="menuitem" className="space-menu-item" onClick={() => onShow({ kind: "deleted" })}>
          {MENU_TEXTS.deleted(current.name)}
        </button>
        {team && owner && (
          <button role="menuitem" className="space-menu-item" onClick={() => onShow({ kind: "rename" })}>
            {MENU_TEXTS.rename(current.name)}
          </button>
        )}
      </div>
      {former.length > 0 && (
        <div className="space-menu-group" role="group" aria-label={MENU_TEXTS.formerHeading}>
          <p className="space-menu-heading">{MENU_TEXTS.formerHeading}</p>
          {former.map((space) => (
            <div key={space.space_id} className="space-former">
              <span className="space-menu-name muted">{space.name}</span>
              <button role="menuitem" className="link-button" onClick={() => onShow({ kind: "remove-data", space })}>
                {MENU_TEXTS.removeData}
              </button>
            </div>
          ))}
        </div>
      )}
    </div>
  );
}
