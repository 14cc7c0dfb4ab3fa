// Where a menu opens: at a point (a right-click) or under a button, always
// whole inside the window, flipped up or left when the room is on that side.

export interface PopupSize {
  width: number;
  height: number;
}

/** A point of the window, or a button the menu hangs under (its start or its end edge aligned). */
export type PopupAnchor = { x: number; y: number } | { rect: { left: number; top: number; right: number; bottom: number }; align: "start" | "end" };

export const POPUP_MARGIN = 6;
export const POPUP_GAP = 4;

export function popupPlace(anchor: PopupAnchor, menu: PopupSize, window: PopupSize): { left: number; top: number } {
  const inside = (at: number, size: number, room: number) => Math.max(POPUP_MARGIN, Math.min(at, room - POPUP_MARGIN - size));
  if ("x" in anchor) {
    // Right of and below the pointer; left of or above it when that side has no room.
    const left = anchor.x + menu.width + POPUP_MARGIN > window.width ? anchor.x - menu.width : anchor.x;
    const top = anchor.y + menu.height + POPUP_MARGIN > window.height ? anchor.y - menu.height : anchor.y;
    return { left: inside(left, menu.width, window.width), top: inside(top, menu.height, window.height) };
  }
  const { rect, align } = anchor;
  const left = align === "end" ? rect.right - menu.width : rect.left;
  const below = rect.bottom + POPUP_GAP;
  const top = below + menu.height + POPUP_MARGIN > window.height && rect.top - POPUP_GAP - menu.height >= POPUP_MARGIN ? rect.top - POPUP_GAP - menu.height : below;
  return { left: inside(left, menu.width, window.width), top: inside(top, menu.height, window.height) };
}
