// What the workspace explorer knows of an entry: whether it is hidden, the
// kind of file its extension names, and the drag type that carries its path.

/** The drag-data type whose value is a dragged entry's workspace path. */
export const WORKSPACE_PATH_DRAG_TYPE = "application/x-zelt-ws-path";

/** An entry whose path has a segment beginning with "." (the tree and the search leave it out). */
export const isHiddenPath = (path: string): boolean => path.split("/").some((segment) => segment.startsWith("."));

/** The last segment of a workspace path. */
export const lastSegment = (path: string): string => path.slice(path.lastIndexOf("/") + 1);

export type FileKind = "markdown" | "html" | "text";

const KIND_EXTENSIONS: Readonly<Record<FileKind, readonly string[]>> = {
  markdown: ["md", "markdown"],
  html: ["html", "htm"],
  text: ["txt", "css", "js", "ts", "json", "csv", "py", "yaml", "yml", "xml", "sh", "sql", "toml", "ini", "log"],
};

/** The kind the name's extension (after its last ".", any case) names, or null. */
export function fileKindOf(name: string): FileKind | null {
  const dot = name.lastIndexOf(".");
  if (dot < 0) return null;
  const extension = name.slice(dot + 1).toLowerCase();
  for (const kind of Object.keys(KIND_EXTENSIONS) as FileKind[]) if (KIND_EXTENSIONS[kind].includes(extension)) return kind;
  return null;
}

/** Joins a folder ("" for the top) and a name. */
export const childPath = (folder: string, name: string): string => (folder === "" ? name : `${folder}/${name}`);

/** Whether `path` is `folder` itself or lies inside it. */
export const isSameOrInside = (path: string, folder: string): boolean => path === folder || path.startsWith(`${folder}/`);
