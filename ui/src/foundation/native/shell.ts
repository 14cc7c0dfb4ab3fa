// The shell services the front end calls itself ("plugin:" + service + "|" + operation).
import { invoke } from "./invoke";

const MAIN = "main";

export const windowMinimize = (label = MAIN) => invoke<null>("plugin:window|minimize", { label });
export const windowToggleMaximize = (label = MAIN) => invoke<null>("plugin:window|toggle_maximize", { label });
export const windowClose = (label = MAIN) => invoke<null>("plugin:window|close", { label });
export const windowIsMaximized = (label = MAIN) => invoke<boolean>("plugin:window|is_maximized", { label });
export const windowStartDragging = (label = MAIN) => invoke<null>("plugin:window|start_dragging", { label });
