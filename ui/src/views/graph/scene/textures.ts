// The pictures drawn onto sprites: the soft glow around a node (one texture
// per colour, kept until the view goes) and a node's name on a rounded plate.
import { CanvasTexture, Color, SRGBColorSpace } from "three";

const GLOW_SIZE = 64;
const glowTextures = new Map<string, CanvasTexture>();

function rgba(color: string, alpha: number): string {
  const { r, g, b } = new Color(color).getRGB({ r: 0, g: 0, b: 0 } as Color, SRGBColorSpace);
  const channel = (v: number) => Math.round(Math.min(1, Math.max(0, v)) * 255);
  return `rgba(${channel(r)}, ${channel(g)}, ${channel(b)}, ${alpha})`;
}

function canvasOf(width: number, height: number): { canvas: HTMLCanvasElement; context: CanvasRenderingContext2D } {
  const canvas = document.createElement("canvas");
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  if (!context) throw new Error("The page cannot draw on a canvas");
  return { canvas, context };
}

/** A radial fade of the colour: alpha 0.3 at the centre, 0.09 at 40% of the radius, 0 at the edge. */
export function glowTexture(color: string): CanvasTexture {
  const known = glowTextures.get(color);
  if (known) return known;
  const { canvas, context } = canvasOf(GLOW_SIZE, GLOW_SIZE);
  const half = GLOW_SIZE / 2;
  const fade = context.createRadialGradient(half, half, 0, half, half, half);
  fade.addColorStop(0, rgba(color, 0.3));
  fade.addColorStop(0.4, rgba(color, 0.09));
  fade.addColorStop(1, rgba(color, 0));
  context.fillStyle = fade;
  context.fillRect(0, 0, GLOW_SIZE, GLOW_SIZE);
  const texture = new CanvasTexture(canvas);
  texture.colorSpace = SRGBColorSpace;
  glowTextures.set(color, texture);
  return texture;
}

export function releaseGlowTextures(): void {
  for (const texture of glowTextures.values()) texture.dispose();
  glowTextures.clear();
}

export interface LabelPicture {
  texture: CanvasTexture;
  /** The plate's size in CSS pixels. */
  width: number;
  height: number;
}

// Drawn at twice the size it shows, so the text stays sharp on dense screens.
const SCALE = 2;
const FONT_PX = 11;
const PAD_X = 6;
const HEIGHT = 18;
const CORNER = 5;
const FONT = `600 ${FONT_PX * SCALE}px system-ui, sans-serif`;

function roundedPlate(c: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number): void {
  c.beginPath();
  c.moveTo(x + r, y);
  c.arcTo(x + w, y, x + w, y + h, r);
  c.arcTo(x + w, y + h, x, y + h, r);
  c.arcTo(x, y + h, x, y, r);
  c.arcTo(x, y, x + w, y, r);
  c.closePath();
}

/** White bold text on a rounded plate of the node's colour at 88% opacity. */
export function labelPicture(text: string, color: string): LabelPicture {
  const measure = canvasOf(1, 1).context;
  measure.font = FONT;
  const width = Math.ceil(measure.measureText(text).width / SCALE) + 2 * PAD_X;
  const { canvas, context } = canvasOf(width * SCALE, HEIGHT * SCALE);
  context.globalAlpha = 0.88;
  context.fillStyle = color;
  roundedPlate(context, SCALE / 2, SCALE / 2, (width - 1) * SCALE, (HEIGHT - 1) * SCALE, CORNER * SCALE);
  context.fill();
  context.globalAlpha = 1;
  context.font = FONT;
  context.fillStyle = "#ffffff";
  context.textBaseline = "middle";
  context.fillText(text, PAD_X * SCALE, (HEIGHT / 2 + 0.5) * SCALE);
  const texture = new CanvasTexture(canvas);
  texture.colorSpace = SRGBColorSpace;
  return { texture, width, height: HEIGHT };
}
