import { App } from "./App";
import { boot } from "./foundation/shell/start/boot";
import "./styles.css";

boot(document.getElementById("root") as HTMLElement, App);
