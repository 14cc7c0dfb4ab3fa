/**
 * A local file under the application-data directory as an address of the
 * shell's asset protocol. The shell serves it only inside the allowed folders.
 */
export function convertFileSrc(filePath: string, protocol = "asset"): string {
  return `${protocol}://localhost/${encodeURIComponent(filePath)}`;
}

/**
 * The asset address of a folder, with its "/" kept between encoded segments,
 * so that a page's relative addresses (its images, scripts, styles) resolve
 * against it to the files beside the page. A folder written with "\" has no
 * such segments and is encoded whole. The shell's asset handler reads either form.
 */
export function convertFolderSrc(folder: string, protocol = "asset"): string {
  if (folder.includes("\\")) return convertFileSrc(folder, protocol);
  return `${protocol}://localhost` + (folder.startsWith("/") ? "" : "/") + folder.split("/").map(encodeURIComponent).join("/");
}
