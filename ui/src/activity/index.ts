// The assistant's activity animation.
export { ActivityAnimation, type ActivityAnimationProps, type ActivityTheme } from "./ActivityAnimation";
export { ActivityIndicator, type ActivityIndicatorProps } from "./ActivityIndicator";
export { activityConfig, STATES, type ActivityState, type ActivitySize } from "./config";
