// The rules of the panel row, as plain arithmetic on percentages and pixels.

export const SIDEBAR_SIZE = { default: 15, min: 10, max: 30 };
export const CHAT_SIZE = { default: 24, min: 15 };
export const SNAP_POINTS = [28, 55, 100] as const;
export const SNAP_DISTANCE = 2;

/** The sidebar never gets narrower than its section bar and its header buttons need. */
export const SIDEBAR_MIN_PX = 256;

/** The sidebar's smallest share of a row this wide: its own minimum, or the pixel minimum when that is more. */
export function sidebarMinShare(rowWidth: number): number {
  if (!(rowWidth > 0)) return SIDEBAR_SIZE.min;
  return Math.min(SIDEBAR_SIZE.max, Math.max(SIDEBAR_SIZE.min, (SIDEBAR_MIN_PX / rowWidth) * 100));
}

// The layout the user chose is kept apart from the one shown: the window's
// width only ever changes the one shown, so a narrow window and back gives
// every panel its width again. What the sidebar's share gains or gives up
// the main stage takes (the chat keeps its width as long as it can).

// The sidebar is at its pixel minimum when its share is no more than that (a
// fraction of a pixel's share either way, as the panel row rounds).
const AT_MINIMUM_SLACK = 0.1;

/** Where the sidebar and the main stage are in a layout (-1 for one not open). */
export interface RowPlaces {
  sidebar: number;
  main: number;
}

/**
 * The layout to keep from one shown in a row this wide: a sidebar at its pixel
 * minimum keeps only `atMinimum` as its share (the least it wants); no pixel
 * minimum is ever kept as a share.
 */
export function wantedLayout(shown: readonly number[], at: RowPlaces, rowWidth: number, atMinimum: number): number[] {
  const share = shown[at.sidebar];
  if (share === undefined || share <= 0 || share > sidebarMinShare(rowWidth) + AT_MINIMUM_SLACK) return [...shown];
  return withSidebar(shown, at, Math.min(share, atMinimum));
}

/**
 * The share a sidebar left at its pixel minimum by a drag wants: the one kept
 * before when it was at its minimum already (another separator was dragged),
 * else the least there is (the user dragged it there).
 */
export function sidebarShareAtMinimum(kept: number | undefined, rowWidth: number): number {
  return kept !== undefined && kept > 0 && kept <= sidebarMinShare(rowWidth) ? kept : SIDEBAR_SIZE.min;
}

/** The layout shown in a row this wide for the one kept: the sidebar never under its pixel minimum. */
export function fittedLayout(wanted: readonly number[], at: RowPlaces, rowWidth: number): number[] {
  const share = wanted[at.sidebar];
  if (share === undefined || share <= 0) return [...wanted];
  return withSidebar(wanted, at, Math.min(SIDEBAR_SIZE.max, Math.max(share, sidebarMinShare(rowWidth))));
}

// The layout with the sidebar at this share, the main stage making up the
// difference, or, when it cannot, the other panels in their proportions.
function withSidebar(layout: readonly number[], at: RowPlaces, share: number): number[] {
  const delta = share - layout[at.sidebar];
  const main = layout[at.main];
  if (main !== undefined && main - delta >= 0) return layout.map((size, i) => (i === at.sidebar ? share : i === at.main ? main - delta : size));
  const rest = 100 - layout[at.sidebar];
  const scale = rest > 0 ? (100 - share) / rest : 0;
  return layout.map((size, i) => (i === at.sidebar ? share : size * scale));
}

export const PROPERTY_PANEL_PX = 300;
export const PROPERTY_PANEL_MAX_SHARE = 0.45;
/** The least width left for a note or a document beside a property panel with something to show. */
export const VIEW_MIN_PX = 480;
/** Below this width left for the view, an open property panel with nothing to show folds away. */
export const VIEW_ROOM_PX = 600;

/** Where the property panel is: closed, beside the view, or folded to its button while the stage is too narrow for both. */
export type PropertyPanelPlace = "closed" | "beside" | "folded";

/** The open property panel folds before the view beside it would get narrower than it needs (an empty panel sooner). */
export function propertyPanelPlace(open: boolean, hasContent: boolean, stageWidth: number): PropertyPanelPlace {
  if (!open) return "closed";
  if (!(stageWidth > 0)) return "beside";
  const panel = Math.min(PROPERTY_PANEL_PX, stageWidth * PROPERTY_PANEL_MAX_SHARE);
  return stageWidth - panel >= (hasContent ? VIEW_MIN_PX : VIEW_ROOM_PX) ? "beside" : "folded";
}

/** The point a released chat stage snaps to, or null when it stays where it is. */
export function snapTarget(size: number): number | null {
  for (const point of SNAP_POINTS) {
    if (size !== point && Math.abs(size - point) <= SNAP_DISTANCE) return point;
  }
  return null;
}

/** The layout after a release: the chat snapped, the main stage taking up the difference (never below 0). */
export function snappedLayout(layout: readonly number[], chatIndex: number, mainIndex: number): number[] | null {
  const chat = layout[chatIndex];
  const main = layout[mainIndex];
  if (chat === undefined || main === undefined) return null;
  const target = snapTarget(chat);
  if (target === null) return null;
  const nextMain = Math.max(0, main - (target - chat));
  const next = [...layout];
  next[mainIndex] = nextMain;
  next[chatIndex] = chat + (main - nextMain);
  return next;
}

/** The layout with the two stages' sizes exchanged (after their sides were swapped). */
export function swappedLayout(layout: readonly number[], leftIndex: number, rightIndex: number): number[] {
  const next = [...layout];
  next[leftIndex] = layout[rightIndex];
  next[rightIndex] = layout[leftIndex];
  return next;
}

// ---------------------------------------------------------------- dragging a stage over the other

export const DRAG_BACK_LIMIT = 24;
export const UNCROSS_EARLIER = 40;
export const GLIDE_MS = 160;
export const SETTLE_MS = 170;

export interface DragGeometry {
  /** The other stage's width in pixels. */
  otherWidth: number;
  /** The space between the two stages. */
  gap: number;
}

/** How far the dragged stage follows the pointer, travelled towards the other stage in pixels. */
export function dragTravel(travelled: number, g: DragGeometry): number {
  return Math.min(Math.max(travelled, -DRAG_BACK_LIMIT), g.otherWidth + g.gap + DRAG_BACK_LIMIT);
}

/** Whether the drag counts as crossed: after half the way, and back only 40 px earlier. */
export function isCrossed(wasCrossed: boolean, travelled: number, g: DragGeometry): boolean {
  const half = (g.otherWidth + g.gap) / 2;
  return wasCrossed ? travelled > half - UNCROSS_EARLIER : travelled > half;
}
