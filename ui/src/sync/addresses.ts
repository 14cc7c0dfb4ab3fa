// The rules for repository and server addresses that the sync views apply:
// which host an address is on, a typed GitLab server made into its base
// address or refused, the GitLab pages Zelt opens, and the short form shown.
import { GITHUB_WEB_HOST, GITLAB_DEFAULT_SERVER } from "./buildSettings";

function httpsUrl(address: string): URL | null {
  try {
    const url = new URL(address.trim());
    return url.protocol === "https:" ? url : null;
  } catch {
    return null;
  }
}

/** "https://" and the host of an https address (its user part and ":443" left out, lower case), or null. */
export function gitlabServerOf(address: string): string | null {
  const url = httpsUrl(address);
  return url ? `https://${url.host.toLowerCase()}` : null;
}

/** The https address's host contains "gitlab". */
export function looksLikeGitlab(address: string): boolean {
  return gitlabServerOf(address)?.includes("gitlab") ?? false;
}

function onGithubWebHost(url: URL | null): boolean {
  if (!url) return false;
  const host = url.host.toLowerCase();
  const github = GITHUB_WEB_HOST.toLowerCase();
  return host === github || host === `www.${github}`;
}

/** The https address is on GitHub's web host, with or without "www.". */
export function isGithubRemote(address: string): boolean {
  return onGithubWebHost(httpsUrl(address));
}

/** The host as typed, before any parser turns an international name into its ASCII form. */
function typedHost(address: string): string {
  const rest = address.trim().replace(/^[a-z][a-z0-9+.-]*:\/\//i, "");
  const authority = rest.split(/[/?#]/, 1)[0] ?? "";
  return authority.slice(authority.lastIndexOf("@") + 1);
}

const hasPunycodeLabel = (host: string): boolean => host.split(".").some((label) => label.toLowerCase().startsWith("xn--"));

/** The host the URL parser makes of the address (percent escapes decoded, international names in "xn--" form), or "". */
function parsedHost(address: string): string {
  try {
    return new URL(address.trim()).hostname;
  } catch {
    return "";
  }
}

/**
 * The address's host is plain ASCII: no international name as typed, none in
 * its "xn--" form, and none hidden behind percent escapes, which the URL
 * parser would decode into one.
 */
export function plainHost(address: string): boolean {
  const host = typedHost(address);
  return host !== "" && /^[\x21-\x7e]+$/.test(host) && !hasPunycodeLabel(host) && !hasPunycodeLabel(parsedHost(address));
}

/**
 * A typed GitLab server as its base address: trailing slashes removed, empty
 * gives the public server, a bare host gets "https://". Refused (null): any
 * scheme but https, a user or password, a query, a fragment or a path.
 */
export function gitlabServer(typed: string): string | null {
  const text = typed.trim().replace(/\/+$/, "");
  if (text === "") return GITLAB_DEFAULT_SERVER;
  if (/[\s?#@\\]/.test(text)) return null;
  const withScheme = /^[a-z][a-z0-9+.-]*:\/\//i.test(text) ? text : `https://${text}`;
  const url = httpsUrl(withScheme);
  if (!url || url.username || url.password || url.search || url.hash || url.pathname !== "/") return null;
  return `https://${url.host.toLowerCase()}`;
}

export type TokenNeed = "sync" | "manage";

/** GitLab's page that makes a personal access token, filled in with the name Zelt and the scopes the need asks. */
export function gitlabTokenPage(server: string, need: TokenNeed): string {
  const scopes = need === "manage" ? "api" : "read_user,write_repository";
  return `${server}/-/user_settings/personal_access_tokens?name=Zelt&scopes=${scopes}`;
}

/** The project's members page on GitLab, or null for an address that is not https. */
export function gitlabMembersPage(address: string): string | null {
  const url = httpsUrl(address);
  if (!url) return null;
  const project = url.pathname.replace(/^\/+|\/+$/g, "").replace(/\.git$/i, "");
  return `https://${url.host.toLowerCase()}/${project}/-/project_members`;
}

/** The address without its scheme, a trailing ".git" and a trailing "/". */
export function shortRemote(address: string): string {
  return address
    .trim()
    .replace(/^[a-z][a-z0-9+.-]*:\/\//i, "")
    .replace(/\/+$/, "")
    .replace(/\.git$/i, "")
    .replace(/\/+$/, "");
}

/** The repository's web page (its address without ".git" or a user part); null unless https. */
export function repositoryWebPage(address: string): string | null {
  const url = httpsUrl(address);
  if (!url) return null;
  const path = url.pathname.replace(/\/+$/, "").replace(/\.git$/i, "");
  return `https://${url.host}${path}`;
}

/** A page on GitHub's web host over https, which alone may be opened from a sign-in answer. */
export function isGithubWebPage(address: string): boolean {
  const url = httpsUrl(address);
  return onGithubWebHost(url) && !url?.username && !url?.password;
}

/** A stored sign-in that can be used: confirmed, or not confirmable just now. */
export function usableSignIn(state: string | null | undefined): boolean {
  return state === "ok" || state === "unknown";
}

export type RemoteKind = "https" | "http" | "share";

/** How a space's repository is reached: over https, over plain http, or through a shared folder (both no longer synced). */
export function remoteKind(remote: string, hostKind?: string | null): RemoteKind {
  const address = remote.trim();
  if (/^http:\/\//i.test(address)) return "http";
  if (hostKind === "share" || !/^https:\/\//i.test(address)) return "share";
  return "https";
}
