// Which mechanism class a cause belongs to, told from its name (the first row
// whose words it uses, as whole words, any case) and else from its node type.
// A guide for checking a case's mechanism map, not a fact.

export const UNCLASSIFIED = "unclassified";

interface ClassRow {
  mechanismClass: string;
  nodeTypes: readonly string[];
  /** Whole words or phrases; a trailing "*" lets the word go on (a word start). */
  words: readonly string[];
}

const ROWS: readonly ClassRow[] = [
  {
    mechanismClass: "human_procedural",
    nodeTypes: ["procedure", "maintenance"],
    words: [
      "operator", "procedure", "handling", "mishandl*", "setup error", "wrong recipe", "wrong setting", "wrong selection",
      "training", "human", "manual step", "mistake", "forgot*", "skipped",
    ],
  },
  {
    mechanismClass: "material_process",
    nodeTypes: ["defect_class"],
    words: [
      "contamination", "contaminant", "contaminants", "deposit", "deposits", "residue", "particle", "particles", "outgassing",
      "corrosion", "oxidation", "charging", "coating", "resist", "film", "films", "debris", "crack", "cracks", "fatigue",
      "delamination", "adhesion", "glue", "creep",
    ],
  },
  {
    mechanismClass: "sacrificial_element",
    nodeTypes: [],
    words: [
      "wear", "worn", "wearing", "consumable", "filter", "filters", "lamp", "lamps", "filament", "filaments", "cathode", "cathodes",
      "seal", "seals", "o-ring", "o-rings", "oring", "orings", "gasket", "gaskets", "fuse", "fuses", "bearing", "bearings",
      "brush", "brushes", "belt", "belts", "aperture", "apertures", "tip", "tips", "lifetime", "end of life", "ageing", "aging",
      "degraded", "degradation", "depleted",
    ],
  },
  {
    mechanismClass: "environmental",
    nodeTypes: [],
    words: [
      "temperature", "thermal", "heat*", "cooling", "chiller", "cooling water", "humidity", "vibration", "vibrations", "acoustic",
      "magnetic", "emi", "interference", "airflow", "ambient", "cleanroom", "mains", "grounding", "ground loop", "weather", "seismic",
    ],
  },
  {
    mechanismClass: "temporal_scheduling",
    nodeTypes: ["sw_module"],
    words: [
      "timing", "sequence", "delay", "delays", "latency", "clock", "clocks", "sync*", "interval", "intervals", "schedul*",
      "timeout", "timeouts", "race", "order of", "idle", "warm-up", "warmup", "settling time",
    ],
  },
  {
    mechanismClass: "layout_geometry",
    nodeTypes: ["assembly", "layout", "cable_routing"],
    words: [
      "alignment", "misalign*", "position", "positions", "tilt", "angle", "angles", "distance", "gap", "gaps", "geometry", "mount*",
      "orientation", "flatness", "level*", "collision", "focus", "runout", "backlash", "clearance",
    ],
  },
  {
    mechanismClass: "parameter",
    nodeTypes: ["parameter", "specification", "calibration", "process_condition"],
    words: [
      "setting", "settings", "setpoint", "setpoints", "gain", "threshold", "parameter", "parameters", "value", "values",
      "configuration", "config", "tuning", "offset", "offsets", "dose", "limit", "limits", "calibration",
    ],
  },
];

const escape = (word: string): string => word.replace(/[.*+?^${}()|[\]\\]/g, "\\$&").replace(/ /g, "\\s+");

/** One pattern per row: its words between letter-or-digit boundaries. */
const PATTERNS = ROWS.map((row) => {
  const alternatives = row.words.map((w) => (w.endsWith("*") ? `${escape(w.slice(0, -1))}[\\p{L}\\p{N}]*` : escape(w)));
  return new RegExp(`(?<![\\p{L}\\p{N}])(?:${alternatives.join("|")})(?![\\p{L}\\p{N}])`, "iu");
});

/** The classes in the table's order, "unclassified" last: the order answers group causes in. */
export const CLASS_ORDER: readonly string[] = [...ROWS.map((r) => r.mechanismClass), UNCLASSIFIED];

export function mechanismClassOf(name: string, nodeType: string): string {
  const byName = ROWS.findIndex((_, i) => PATTERNS[i].test(name));
  if (byName >= 0) return ROWS[byName].mechanismClass;
  return ROWS.find((row) => row.nodeTypes.includes(nodeType))?.mechanismClass ?? UNCLASSIFIED;
}
