/*
 * Builds the menu from the flags of the place: editable wins over selection, and Inspect is
 * appended last to whatever was chosen.
 */
#include "desktop/context_menu.h"

namespace zelt::desktop {

std::vector<MenuEntry> context_menu_entries(const MenuPlace& place) {
  std::vector<MenuEntry> entries;
  if (place.editable) entries = {MenuEntry::Cut, MenuEntry::Copy, MenuEntry::Paste, MenuEntry::SelectAll};
  else if (place.selection) entries = {MenuEntry::Copy};
  if (place.developer) entries.push_back(MenuEntry::Inspect);
  return entries;
}

}  // namespace zelt::desktop
