// Every mode is a formula of the time: nothing is kept between frames.
import type { ActivityMode, ModeOptions } from "../config";
import type { Dot } from "../geometry";
import { globe } from "./globe";
import { morph } from "./morph";
import { orbits } from "./orbits";
import { ribbon } from "./ribbon";
import { rubik } from "./rubik";
import { wave } from "./wave";

export const MODES: Record<ActivityMode, (t: number, size: number, options: ModeOptions) => Dot[]> = {
  globe,
  rubik,
  wave,
  orbits,
  ribbon,
  morph,
};
