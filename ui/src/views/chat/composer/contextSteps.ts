// The context gauge's steps: how full the conversation is, in words and in
// a tone the ring takes. At 0 the gauge is not shown.

export type GaugeTone = "calm" | "filling" | "long" | "condensing";

export interface GaugeStep {
  tip: string;
  tone: GaugeTone;
}

export function gaugeStep(fullness: number): GaugeStep | null {
  if (!(fullness > 0)) return null;
  if (fullness >= 0.95) return { tip: "Conversation is being condensed", tone: "condensing" };
  if (fullness >= 0.8) return { tip: "Conversation is getting long", tone: "long" };
  if (fullness >= 0.5) return { tip: "Conversation is filling up", tone: "filling" };
  return { tip: "Conversation context", tone: "calm" };
}
