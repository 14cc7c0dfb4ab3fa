// The report a checked page sends back, read defensively: the page is the
// assistant's, and its script could send anything.

export interface ContrastSample {
  text: string;
  ratio: number;
  fg: string;
  bg: string;
}
export interface ThemeContrast {
  below: number;
  samples: ContrastSample[];
}
export interface CheckReport {
  finished: boolean;
  width: number;
  scriptErrors: string[];
  maths: { rendered: number; failed: number; failures: string[]; rawTexLeft: number };
  overflow: { pageWidth: number; wider: { element: string; width: number }[] };
  contrast: { light: ThemeContrast; dark: ThemeContrast };
}

export const LIMITS = {
  scriptErrors: 20,
  scriptError: 300,
  failures: 6,
  failure: 160,
  wider: 6,
  element: 80,
  samples: 6,
  sampleText: 60,
  colour: 40,
} as const;

export function emptyReport(width: number): CheckReport {
  return {
    finished: false,
    width,
    scriptErrors: [],
    maths: { rendered: 0, failed: 0, failures: [], rawTexLeft: 0 },
    overflow: { pageWidth: width, wider: [] },
    contrast: { light: { below: 0, samples: [] }, dark: { below: 0, samples: [] } },
  };
}

type Bag = Record<string, unknown>;
const isObject = (v: unknown): v is Bag => typeof v === "object" && v !== null && !Array.isArray(v);
const objectOf = (v: unknown): Bag => (isObject(v) ? v : {});
const count = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? Math.round(Math.max(0, v)) : 0);
const text = (v: unknown, max: number): string => (v === null || v === undefined ? "" : typeof v === "string" ? v : String(v)).slice(0, max);
const list = (v: unknown, max: number): unknown[] => (Array.isArray(v) ? v.slice(0, max) : []);
const oneDecimal = (v: unknown): number => (typeof v === "number" && Number.isFinite(v) ? Math.round(v * 10) / 10 : 0);

function themeOf(v: unknown): ThemeContrast {
  const t = objectOf(v);
  return {
    below: count(t.below),
    samples: list(t.samples, LIMITS.samples).map((s) => {
      const o = objectOf(s);
      return {
        text: text(o.text, LIMITS.sampleText),
        ratio: oneDecimal(o.ratio),
        fg: text(o.fg, LIMITS.colour),
        bg: text(o.bg, LIMITS.colour),
      };
    }),
  };
}

/** The page's report as a `CheckReport`; undefined unless it is a non-array object. */
export function readReport(value: unknown, width: number): CheckReport | undefined {
  if (!isObject(value)) return undefined;
  const maths = objectOf(value.maths);
  const overflow = objectOf(value.overflow);
  const contrast = objectOf(value.contrast);
  return {
    finished: true,
    width: count(value.width) || width,
    scriptErrors: list(value.scriptErrors, LIMITS.scriptErrors).map((e) => text(e, LIMITS.scriptError)),
    maths: {
      rendered: count(maths.rendered),
      failed: count(maths.failed),
      failures: list(maths.failures, LIMITS.failures).map((f) => text(f, LIMITS.failure)),
      rawTexLeft: count(maths.rawTexLeft),
    },
    overflow: {
      pageWidth: count(overflow.pageWidth) || width,
      wider: list(overflow.wider, LIMITS.wider).map((w) => {
        const o = objectOf(w);
        return { element: text(o.element, LIMITS.element), width: count(o.width) };
      }),
    },
    contrast: { light: themeOf(contrast.light), dark: themeOf(contrast.dark) },
  };
}
