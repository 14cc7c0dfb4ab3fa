// How many times the workspace may have changed in this window: every change
// the page makes through the workspace client, every sync or bundle that
// brought work in, every earlier version put back. What holds only while the
// workspace stays as it was (a command's allowance) keeps the count it began at.
let changes = 0;

export const workspaceChangeCount = (): number => changes;

export function countWorkspaceChange(): void {
  changes++;
}
