// "Open in App": the system's application for the file, asked first with the
// workspace path and then with the absolute path in the space's folder.
import { fileOpenNative } from "../../../foundation/native";
import { workspaceAbsolutePath, workspacePathProblem } from "../../../foundation/workspace";

export async function openInApp(space: string, path: string): Promise<void> {
  try {
    await fileOpenNative(path);
  } catch {
    // The absolute path reaches the native side with only its data-folder check, so ours comes first.
    const problem = workspacePathProblem(path);
    if (problem !== null) throw problem;
    await fileOpenNative(await workspaceAbsolutePath(space, path));
  }
}
