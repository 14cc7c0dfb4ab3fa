// Which link addresses the rich editor keeps: never a script or data address,
// however it is disguised with control characters, blanks or case.

const CONTROLS_AND_BLANKS = /[\u0000-\u0020\u007f-\u00a0\u1680\u180e\u2000-\u2029\u205f\u3000\ufeff]/g;
const REFUSED = /^(?:javascript|vbscript|data):/i;
const HAS_SCHEME = /^[a-z][a-z0-9+.-]*:/i;

function isValidAddress(address: string): boolean {
  try {
    new URL(address);
    return true;
  } catch {
    return false;
  }
}

export function linkAddressAllowed(address: string | null | undefined): boolean {
  if (!address) return false;
  const bare = address.replace(CONTROLS_AND_BLANKS, "");
  if (REFUSED.test(bare)) return false;
  return !HAS_SCHEME.test(bare) || isValidAddress(address.trim());
}
