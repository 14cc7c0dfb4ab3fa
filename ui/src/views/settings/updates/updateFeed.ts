// Whether this build has an update feed: the one the running program's stamp
// names (the same record `zelt --update` reads), asked of the shell's updater
// each time, so a release packaged with a feed checks it whatever the page
// was built with. Without one nothing is checked, at start or on request.
import { updaterFeed } from "../../../foundation/native";

export async function hasUpdateFeed(): Promise<boolean> {
  try {
    const feed = await updaterFeed();
    return typeof feed === "string" && feed.trim() !== "";
  } catch (e) {
    console.warn("[updater] the build's update feed could not be read", e);
    return false;
  }
}
