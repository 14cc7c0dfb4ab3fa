// The drawn nodes, kept per node id: a sphere, its glow, the name label when
// the camera is near enough, and the ring of the selected node. A filter only
// changes opacities, the selection only adds or removes a ring, and a label
// is made the first time it shows; everything is dropped with the data or
// the colour mode (the graph library frees what it removes).
import {
  AdditiveBlending,
  DoubleSide,
  NormalBlending,
  Group,
  Mesh,
  MeshBasicMaterial,
  MeshLambertMaterial,
  RingGeometry,
  SphereGeometry,
  Sprite,
  SpriteMaterial,
  type Camera,
  type Object3D,
} from "three";

import { LABEL_LIFT, labelBand, labelShown, labelText, nodeRadius } from "./drawingRules";
import { glowTexture, labelPicture } from "./textures";

export interface NodeLook {
  label: string;
  color: string;
  depth: number;
  connections: number;
}

interface DrawnNode {
  group: Group;
  look: NodeLook;
  radius: number;
  relevance: number;
  sphere: Mesh<SphereGeometry, MeshLambertMaterial>;
  glow: Sprite;
  label: Sprite | null;
  labelSize: { width: number; height: number } | null;
  ring: Mesh<RingGeometry, MeshBasicMaterial> | null;
}

const SPHERE_OPACITY = 0.9;
const RING_OPACITY = 0.7;
const GLOW_SPAN = 4;

export class NodeObjects {
  private drawn = new Map<string, DrawnNode>();
  private spheres = new Map<number, SphereGeometry>();
  private selected: string | null = null;
  private ringColor = "#ffffff";
  private glowBlending: typeof AdditiveBlending | typeof NormalBlending = AdditiveBlending;
  private cameraDistance = Number.POSITIVE_INFINITY;
  // How many scale units one CSS pixel of label height is, for labels of a fixed screen size.
  private pixelScale = 0.002;

  /** The node's object: the one kept for it while its look holds, else a new one. */
  objectFor(id: string, look: NodeLook, relevance: number): Object3D {
    const known = this.drawn.get(id);
    if (known && sameLook(known.look, look)) {
      this.setRelevance(id, relevance);
      return known.group;
    }
    const radius = nodeRadius(look.depth, look.connections);
    const group = new Group();
    const sphere = new Mesh(
      this.sphereOf(radius),
      new MeshLambertMaterial({ color: look.color, transparent: true, opacity: SPHERE_OPACITY * relevance }),
    );
    const glow = new Sprite(
      new SpriteMaterial({
        map: glowTexture(look.color),
        transparent: true,
        blending: this.glowBlending,
        depthWrite: false,
        opacity: relevance,
      }),
    );
    glow.scale.set(GLOW_SPAN * radius, GLOW_SPAN * radius, 1);
    group.add(glow, sphere);
    const node: DrawnNode = { group, look, radius, relevance, sphere, glow, label: null, labelSize: null, ring: null };
    this.drawn.set(id, node);
    this.showLabel(node);
    if (id === this.selected) this.addRing(node);
    return group;
  }

  setRelevance(id: string, relevance: number): void {
    const node = this.drawn.get(id);
    if (!node || node.relevance === relevance) return;
    node.relevance = relevance;
    node.sphere.material.opacity = SPHERE_OPACITY * relevance;
    (node.glow.material as SpriteMaterial).opacity = relevance;
    if (node.label) (node.label.material as SpriteMaterial).opacity = relevance;
  }

  setSelected(id: string | null): void {
    if (id === this.selected) return;
    const before = this.selected ? this.drawn.get(this.selected) : undefined;
    if (before?.ring) {
      before.group.remove(before.ring);
      before.ring.geometry.dispose();
      before.ring.material.dispose();
      before.ring = null;
    }
    this.selected = id;
    const now = id ? this.drawn.get(id) : undefined;
    if (now) this.addRing(now);
  }

  setRingColor(color: string): void {
    this.ringColor = color;
    const node = this.selected ? this.drawn.get(this.selected) : undefined;
    node?.ring?.material.color.set(color);
  }

  /** On a dark scene glows add light; on a light one they are laid over it. */
  setLightScene(light: boolean): void {
    const blending = light ? NormalBlending : AdditiveBlending;
    if (blending === this.glowBlending) return;
    this.glowBlending = blending;
    for (const node of this.drawn.values()) {
      const material = node.glow.material as SpriteMaterial;
      material.blending = blending;
      material.needsUpdate = true;
    }
  }

  /** Notes the camera's distance; the labels change only when it crosses one of their bounds. */
  setCameraDistance(distance: number): boolean {
    const changed = labelBand(distance) !== labelBand(this.cameraDistance);
    this.cameraDistance = distance;
    if (changed) for (const node of this.drawn.values()) this.showLabel(node);
    return changed;
  }

  /** Labels keep their size on the screen: the scene's height in pixels and the camera's vertical field of view. */
  setViewport(heightPx: number, fovDegrees: number): void {
    const focal = 1 / Math.tan(((fovDegrees / 2) * Math.PI) / 180);
    this.pixelScale = 2 / (focal * Math.max(1, heightPx));
    for (const node of this.drawn.values()) this.sizeLabel(node);
  }

  /** Forgets every node; their objects belong to the library, which frees them as it removes them. */
  clear(): void {
    this.drawn.clear();
    this.spheres.clear();
  }

  private sphereOf(radius: number): SphereGeometry {
    const key = Math.round(radius * 100);
    let geometry = this.spheres.get(key);
    if (!geometry) {
      geometry = new SphereGeometry(radius, 16, 12);
      this.spheres.set(key, geometry);
    }
    return geometry;
  }

  private showLabel(node: DrawnNode): void {
    const shown = labelShown(this.cameraDistance, node.look.depth, node.look.connections);
    if (!node.label && shown) {
      const picture = labelPicture(labelText(node.look.label, node.look.depth), node.look.color);
      const label = new Sprite(
        new SpriteMaterial({ map: picture.texture, transparent: true, depthWrite: false, sizeAttenuation: false, opacity: node.relevance }),
      );
      label.center.set(0.5, 0);
      label.position.set(0, node.radius + LABEL_LIFT, 0);
      label.renderOrder = 2;
      node.label = label;
      node.labelSize = { width: picture.width, height: picture.height };
      this.sizeLabel(node);
      node.group.add(label);
    }
    if (node.label) node.label.visible = shown;
  }

  private sizeLabel(node: DrawnNode): void {
    if (!node.label || !node.labelSize) return;
    node.label.scale.set(node.labelSize.width * this.pixelScale, node.labelSize.height * this.pixelScale, 1);
  }

  private addRing(node: DrawnNode): void {
    const ring = new Mesh(
      new RingGeometry(node.radius + 1.2, node.radius + 2, 48),
      new MeshBasicMaterial({ color: this.ringColor, transparent: true, opacity: RING_OPACITY, side: DoubleSide, depthWrite: false }),
    );
    // The ring faces the camera whichever way the scene is turned.
    ring.onBeforeRender = (_renderer, _scene, camera: Camera) => {
      ring.quaternion.copy(camera.quaternion);
    };
    node.ring = ring;
    node.group.add(ring);
  }
}

const sameLook = (a: NodeLook, b: NodeLook) =>
  a.label === b.label && a.color === b.color && a.depth === b.depth && a.connections === b.connections;
