// A stand-in for the browser's drag data (jsdom has none): what a drag of an
// entry or of files from the computer carries.
import { WORKSPACE_PATH_DRAG_TYPE } from "../../../explorer/entries";

export class DragData {
  private data = new Map<string, string>();
  dropEffect = "none";
  effectAllowed = "all";
  constructor(readonly files: File[] = []) {}
  get types(): string[] {
    return [...this.data.keys(), ...(this.files.length ? ["Files"] : [])];
  }
  setData(type: string, value: string): void {
    this.data.set(type, value);
  }
  getData(type: string): string {
    return this.data.get(type) ?? "";
  }
}

/** Drag data naming a workspace path, as a drag that began somewhere else might. */
export const namingPath = (path: string) => {
  const data = new DragData();
  data.setData(WORKSPACE_PATH_DRAG_TYPE, path);
  return data;
};
