// A conversation's frame: how it framed a design decision or an explanation
// before searching, kept in the chat session's `frame` column as JSON.

export const FRAME_DEPTHS = ["overview", "working", "expert"] as const;
export type FrameDepth = (typeof FRAME_DEPTHS)[number];

export interface FrameOption {
  name: string;
  description: string;
  do_nothing?: true;
}

export interface FrameCriterion {
  name: string;
  weight: number;
}

export interface DesignFrame {
  mode: "design";
  case_id: string | null;
  question: string;
  options: FrameOption[];
  constraints: string[];
  criteria: FrameCriterion[];
  knowledge_needs: string[];
  framed_at: string;
}

export interface ExplainFrame {
  mode: "explain";
  case_id: string | null;
  topic: string;
  audience: string;
  depth: FrameDepth;
  assumes: string;
  decision: string;
  framed_at: string;
}

export type Frame = DesignFrame | ExplainFrame;

/** The word the texts use for a frame of this mode. */
export const frameNoun = (frame: Frame): string => (frame.mode === "design" ? "design" : "explanation");

/** What the frame is about: the decision's question or the explanation's topic. */
export const frameSubject = (frame: Frame): string => (frame.mode === "design" ? frame.question : frame.topic);

export const frameToolOf = (frame: Frame): "frame_design" | "frame_explain" =>
  frame.mode === "design" ? "frame_design" : "frame_explain";
