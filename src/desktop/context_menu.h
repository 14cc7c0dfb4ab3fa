#pragma once
// What a right-click in the window offers. The web view's own menu (Back,
// Forward, Stop, Reload) would reload the front end and drop what is open, so
// it never shows: a field keeps its editing entries, selected text keeps
// Copy, and everywhere else the page draws its own menus or none.
#include <vector>

namespace zelt::desktop {

enum class MenuEntry { Cut, Copy, Paste, SelectAll, Inspect };

// Where the right-click landed, as the web view's hit test tells it.
struct MenuPlace {
  bool editable = false;
  bool selection = false;
  // The developer tools are on (ZELT_DEVTOOLS): their entry stays.
  bool developer = false;
};

// The entries in the order shown; none means no menu at all.
std::vector<MenuEntry> context_menu_entries(const MenuPlace& place);

}  // namespace zelt::desktop
