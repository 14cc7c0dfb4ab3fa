// The workspace file views.
export { registerFileViews } from "./registerFileViews";
