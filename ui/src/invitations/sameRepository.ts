// Whether two addresses name the same GitHub repository: compared without a
// trailing "/" and ".git", in lower case, with the "www." of GitHub's web host
// dropped.
import { GITHUB_WEB_HOST } from "../sync/buildSettings";

function comparable(address: string): string {
  let text = address.trim().toLowerCase().replace(/\/+$/, "").replace(/\.git$/, "").replace(/\/+$/, "");
  const www = `://www.${GITHUB_WEB_HOST.toLowerCase()}`;
  const at = text.indexOf(www);
  if (at >= 0 && at === text.indexOf("://")) text = text.slice(0, at + 3) + text.slice(at + 7);
  return text;
}

export const sameRepository = (a: string, b: string): boolean => comparable(a) === comparable(b);
