// The settings window's pages in order, and where later features mount the
// views of the pages they own (until then the page shows its title and hint).
import type { ComponentType } from "react";

import { hostedModelsAvailable } from "../../model/hosted/hostedService";

export type SettingsPageName = "general" | "ai" | "workflow" | "sync" | "knowledge-quality";

export interface SettingsPage {
  name: SettingsPageName;
  label: string;
  /** The line under the label in the page list. */
  summary: string;
  /** The hint under the page's title, for the pages whose view is mounted later. */
  hint: string;
  /** The page needs a wider window (an editor beside its preview). */
  wide?: boolean;
}

export const SETTINGS_PAGES: readonly SettingsPage[] = [
  { name: "general", label: "General", summary: "Account, appearance, updates, shortcuts", hint: "" },
  { name: "ai", label: "AI", summary: "Response depth, your own model", hint: "" },
  { name: "workflow", label: "Workflow", summary: "Case sections, fields, report layout", hint: "Case sections, fields, report layout", wide: true },
  { name: "sync", label: "Sync", summary: "Your laptops, what travels", hint: "Keep Zelt the same on all your laptops" },
  {
    name: "knowledge-quality",
    label: "Knowledge quality",
    summary: "Test questions, failed lookups",
    hint: "Is the agent finding what it should?",
  },
];

/** The line under a page's label: a build without the hosted models has no response depth to choose. */
export function settingsPageSummary(page: SettingsPage): string {
  if (page.name === "ai" && !hostedModelsAvailable()) return "Your own model, meaning search";
  return page.summary;
}

/** The page a name asks for (its name or its label, in any case); an unknown name gives General. */
export function settingsPageOf(name: string | null | undefined): SettingsPage {
  const wanted = (name ?? "").trim().toLowerCase();
  return SETTINGS_PAGES.find((p) => p.name === wanted || p.label.toLowerCase() === wanted) ?? SETTINGS_PAGES[0];
}

const mounted = new Map<SettingsPageName, ComponentType>();

/** Mounts the view of a page owned elsewhere (the workflow editor, sync settings, the quality page). */
export function setSettingsPageView(name: "workflow" | "sync" | "knowledge-quality", view: ComponentType | null): void {
  if (view) mounted.set(name, view);
  else mounted.delete(name);
}

export function settingsPageView(name: SettingsPageName): ComponentType | null {
  return mounted.get(name) ?? null;
}
