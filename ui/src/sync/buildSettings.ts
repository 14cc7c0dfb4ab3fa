// The build's settings for signing in to git hosts: the GitHub OAuth client id
// (the build setting ZELT_GITHUB_CLIENT_ID; empty: GitHub sign-in is not
// offered), GitHub's web host and the public GitLab server, the production
// values that the native side's hosts record also holds. Tests set them.
declare const __ZELT_GITHUB_CLIENT_ID__: string;

const BUILT_IN_CLIENT_ID = typeof __ZELT_GITHUB_CLIENT_ID__ === "string" ? __ZELT_GITHUB_CLIENT_ID__ : "";

export let GITHUB_CLIENT_ID = BUILT_IN_CLIENT_ID;
/** GitHub's web host, with its port when it has one. */
export let GITHUB_WEB_HOST = "github.com";
export let GITLAB_DEFAULT_SERVER = "https://gitlab.com";

export interface SyncBuildSettings {
  githubClientId: string;
  githubWebHost: string;
  gitlabDefaultServer: string;
}

/** Tests point the settings elsewhere; null goes back to the build's own. */
export function setSyncBuildSettingsForTests(settings: Partial<SyncBuildSettings> | null): void {
  GITHUB_CLIENT_ID = settings?.githubClientId ?? BUILT_IN_CLIENT_ID;
  GITHUB_WEB_HOST = settings?.githubWebHost ?? "github.com";
  GITLAB_DEFAULT_SERVER = settings?.gitlabDefaultServer ?? "https://gitlab.com";
}
