/**
 * A local file under the application-data directory as an address of the
 * shell's asset protocol. The shell serves it only inside the allowed folders.
 */
export function convertFileSrc(filePath: string, protocol = "asset"): string {
  return `${protocol}://localhost/${encodeURIComponent(filePath)}`;
}
