// Where the repository sync's bridge to the native side mounts with the
// frame. It holds nothing until the sync views arrive.
export function SyncBridge() {
  return null;
}
