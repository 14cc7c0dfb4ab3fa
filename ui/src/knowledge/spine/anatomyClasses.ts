// The machine classes a new machine's anatomy tree is seeded from: each with
// the hints that pick it and its domains with their first subsystems.

export interface AnatomyDomain {
  title: string;
  description: string;
  subsystems: readonly string[];
}

export interface AnatomyClass {
  key: string;
  label: string;
  hints: readonly string[];
  domains: readonly AnatomyDomain[];
}

const domain = (title: string, description: string, subsystems: readonly string[] = []): AnatomyDomain => ({ title, description, subsystems });

export const DEFAULT_MACHINE_CLASS = "generic-complex-hardware";

/** In the order they are tried. */
export const ANATOMY_CLASSES: readonly AnatomyClass[] = [
  {
    key: "litho-scanner",
    label: "Lithography scanner / stepper (DUV or EUV)",
    hints: ["scanner", "stepper", "duv", "euv", "nxt", "nxe", "overlay", "reticle stage", "wafer stage"],
    domains: [
      domain("Physics and Principles", "Imaging and exposure physics", ["Diffraction and resolution limits", "Dose and focus physics", "Aberrations", "Resist response"]),
      domain("Illumination and Projection Optics", "Light source through projection lens", ["Source", "Illuminator and pupil shaping", "Reticle and masking stages", "Projection lens and sensors"]),
      domain("Mechanics and Stages", "Reticle and wafer positioning", ["Wafer stage and interferometry/encoders", "Reticle stage", "Wafer handling", "Vibration isolation"]),
      domain("Environment", "The controlled volume around the optics", ["Temperature and pressure control", "Purge and (for EUV) vacuum", "Immersion system"]),
      domain("Electronics and Control", "Servo and machine control", ["Stage servo electronics", "Alignment sensors", "Machine control system"]),
      domain("Software and Recipes", "Jobs, recipes, corrections", ["Exposure recipes", "Alignment and overlay corrections", "Calibration and setup software"]),
      domain("Process and Materials", "Wafers, reticles, resists", ["Reticles and pellicles", "Resist stack", "Overlay and CD metrology feedback"]),
    ],
  },
  {
    key: "plasma-etcher",
    label: "Plasma etcher",
    hints: ["etch", "etcher", "rie", "icp", "ccp", "plasma"],
    domains: [
      domain("Physics and Principles", "Plasma and surface chemistry", ["Plasma generation and sheaths", "Ion and radical chemistry", "Selectivity and profile physics"]),
      domain("Plasma Source and Chamber", "Where the etch happens", ["RF or microwave source", "Chamber and liners", "Electrostatic chuck", "Matching network"]),
      domain("Gas and Vacuum", "Feeding and evacuating the reaction", ["Gas panel and MFCs", "Vacuum pumps and pressure control", "Abatement"]),
      domain("Mechanics and Handling", "Wafer transport", ["Transfer robots", "Load locks", "Lift pins and clamping"]),
      domain("Electronics and Control", "Power and process control", ["RF generators and bias", "Sensors and endpoint detection", "Tool control system"]),
      domain("Software and Recipes", "Process programs", ["Recipes and sequences", "Endpoint algorithms", "Fault detection"]),
      domain("Process and Materials", "What is etched and with what", ["Film stacks", "Etch chemistries", "Defects and particles", "Chamber conditioning"]),
    ],
  },
  {
    key: "deposition",
    label: "Deposition system (CVD / PVD / ALD)",
    hints: ["cvd", "pvd", "ald", "sputter", "deposition", "epitaxy"],
    domains: [
      domain("Physics and Principles", "Film growth physics and chemistry", ["Nucleation and growth", "Precursor chemistry", "Plasma assistance", "Stress and uniformity physics"]),
      domain("Reaction Chamber", "Where film grows", ["Chamber and showerhead or target", "Susceptor or chuck and heating", "Shields and kits"]),
      domain("Gas, Precursor and Vacuum", "Delivery and exhaust", ["Gas and precursor delivery", "Vacuum and pressure control", "Abatement and exhaust"]),
      domain("Mechanics and Handling", "Substrate transport", ["Robots and load locks", "Carousel or platen motion"]),
      domain("Electronics and Control", "Power and control", ["RF or DC power", "Temperature measurement and control", "Tool control system"]),
      domain("Software and Recipes", "Process programs", ["Recipes", "Sequencing", "Fault detection"]),
      domain("Process and Materials", "Films and their quality", ["Film properties and metrology", "Targets and precursors", "Particles and defects"]),
    ],
  },
  {
    key: "metrology-inspection",
    label: "Metrology / inspection (SEM, optical, overlay)",
    hints: ["sem", "cd-sem", "inspection", "metrology", "review", "overlay measurement"],
    domains: [
      domain("Physics and Principles", "Signal formation physics", ["Beam-sample or light-sample interaction", "Detection physics", "Measurement uncertainty"]),
      domain("Optics or Column", "Probe formation and collection", ["Source", "Probe-forming optics", "Detectors", "Scanning system"]),
      domain("Mechanics and Stage", "Sample positioning", ["Stage and navigation", "Sample handling", "Vibration isolation"]),
      domain("Vacuum and Environment", "Operating environment", ["Vacuum system", "Charge control", "Thermal stability"]),
      domain("Electronics and Control", "Signal chain and control", ["Signal acquisition", "High-voltage supplies", "Tool control system"]),
      domain("Software and Algorithms", "From signal to number", ["Measurement algorithms", "Recipes and job setup", "Classification and review software", "Calibration routines"]),
      domain("Process and Materials", "What is measured", ["Sample types and preparation", "Reference standards", "Defect taxonomies"]),
    ],
  },
  {
    key: "ion-implanter",
    label: "Ion implanter",
    hints: ["implant", "implanter", "ion beam", "dose", "beamline"],
    domains: [
      domain("Physics and Principles", "Ion beam and doping physics", ["Ion generation and extraction", "Beam transport and space charge", "Channeling and damage", "Dosimetry physics"]),
      domain("Beamline", "Source to wafer", ["Ion source", "Mass analysis", "Acceleration and deceleration", "Scanning and collimation"]),
      domain("End Station and Mechanics", "Wafer positioning and cooling", ["Platen and tilt", "Wafer handling", "Cooling and charge neutralization"]),
      domain("Vacuum and Gas", "Beamline environment", ["Vacuum systems", "Source gases", "Contamination control"]),
      domain("Electronics and Control", "HV and dose control", ["High-voltage systems", "Dose measurement and control", "Tool control system"]),
      domain("Software and Recipes", "Implant programs", ["Recipes", "Dose uniformity correction", "Fault detection"]),
      domain("Process and Materials", "Doping outcomes", ["Species and energies", "Anneal interaction", "Metrology feedback"]),
    ],
  },
  {
    key: DEFAULT_MACHINE_CLASS,
    label: "Other complex hardware",
    hints: [],
    domains: [
      domain("Physics and Principles", "The physical effects the machine exploits and fights"),
      domain("Mechanics and Motion", "Stages, actuators, frames, vibration"),
      domain("Electronics and Control", "Power, sensing, controllers, timing"),
      domain("Software and Data", "Control software, job preparation, data formats"),
      domain("Process and Materials", "What the machine consumes and produces"),
      domain("Facilities and Safety", "Utilities, interlocks, environment"),
    ],
  },
];

/** The class whose hint the text contains (lower-cased), first in order; else the generic class. */
export function classifyMachineClass(text: string | null | undefined): string {
  const lower = (text ?? "").toLowerCase();
  const found = ANATOMY_CLASSES.find((c) => c.hints.some((h) => lower.includes(h)));
  return found?.key ?? DEFAULT_MACHINE_CLASS;
}

export const anatomyClass = (key: string): AnatomyClass | undefined => ANATOMY_CLASSES.find((c) => c.key === key);

/** A class's domains as a bootstrap selection; the generic class for an unknown key. */
export function classSelection(key: string): { classKey: string; domains: { title: string; description: string; subsystems: string[] }[] } {
  const c = anatomyClass(key) ?? anatomyClass(DEFAULT_MACHINE_CLASS)!;
  return { classKey: c.key, domains: c.domains.map((d) => ({ title: d.title, description: d.description, subsystems: [...d.subsystems] })) };
}
