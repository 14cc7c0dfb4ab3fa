// The form of the animation the chat shows: one of the two tuned sizes, always
// in light ink.
import type { ActivityState } from "./config";
import { ActivityAnimation } from "./ActivityAnimation";

export interface ActivityIndicatorProps {
  size?: number;
  state?: ActivityState;
  className?: string;
  label?: string;
}

export function ActivityIndicator({ size = 20, state = "working", className, label = "Working" }: ActivityIndicatorProps) {
  return <ActivityAnimation state={state} size={size >= 32 ? 64 : 20} theme="light" label={label} className={className} />;
}
