// How big a node is drawn and when its name shows, from its depth in the
// machine hierarchy, its connections and how far the camera is.

/** The sphere's radius: the top of the hierarchy largest, well-connected nodes a little larger. */
export function nodeRadius(depth: number, connections: number): number {
  const base = depth <= 1 ? 3.5 : depth === 2 ? 2.5 : 1.8;
  return base + Math.min(2, 0.15 * connections);
}

export const LABEL_LIFT = 2.5;

/** Near, every name shows; farther, only those high in the hierarchy; the hubs always. */
export function labelShown(cameraDistance: number, depth: number, connections: number): boolean {
  return (
    cameraDistance < 200 ||
    (cameraDistance < 500 && depth <= 2) ||
    (cameraDistance < 800 && depth <= 1) ||
    connections > 8
  );
}

/** The camera distances at which some label may appear or go. */
const LABEL_BANDS = [200, 500, 800];

/** Which of the distance bands the camera is in: labels change only when this does. */
export const labelBand = (cameraDistance: number): number => LABEL_BANDS.filter((d) => cameraDistance >= d).length;

/** The name cut to 20 characters high in the hierarchy and to 14 deeper, a cut name ending in "..". */
export function labelText(label: string, depth: number): string {
  const max = depth <= 1 ? 20 : 14;
  return label.length > max ? `${label.slice(0, max - 2)}..` : label;
}
