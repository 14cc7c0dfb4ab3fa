#include "shell/context_menus.h"

#include <vector>

#include "desktop/context_menu.h"

namespace zelt::shell {

namespace {

WebKitContextMenuAction stock_action_of(desktop::MenuEntry entry) {
  switch (entry) {
    case desktop::MenuEntry::Cut: return WEBKIT_CONTEXT_MENU_ACTION_CUT;
    case desktop::MenuEntry::Copy: return WEBKIT_CONTEXT_MENU_ACTION_COPY;
    case desktop::MenuEntry::Paste: return WEBKIT_CONTEXT_MENU_ACTION_PASTE;
    case desktop::MenuEntry::SelectAll: return WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL;
    case desktop::MenuEntry::Inspect: return WEBKIT_CONTEXT_MENU_ACTION_INSPECT_ELEMENT;
  }
  return WEBKIT_CONTEXT_MENU_ACTION_NO_ACTION;
}

// WebKit's own item for the action, which knows whether it applies (Cut
// without a selection is greyed); a new one when WebKit offered none.
WebKitContextMenuItem* menu_item_for(WebKitContextMenu* menu, WebKitContextMenuAction action) {
  for (GList* at = webkit_context_menu_get_items(menu); at; at = at->next) {
    auto* item = WEBKIT_CONTEXT_MENU_ITEM(at->data);
    if (webkit_context_menu_item_get_stock_action(item) == action) return WEBKIT_CONTEXT_MENU_ITEM(g_object_ref(item));
  }
  return WEBKIT_CONTEXT_MENU_ITEM(g_object_ref_sink(webkit_context_menu_item_new_from_stock_action(action)));
}

}  // namespace

gboolean trim_context_menu(WebKitWebView* view, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit,
                           gpointer) {
  desktop::MenuPlace place;
  place.editable = webkit_hit_test_result_context_is_editable(hit);
  place.selection = webkit_hit_test_result_context_is_selection(hit);
  place.developer = webkit_settings_get_enable_developer_extras(webkit_web_view_get_settings(view));
  auto entries = desktop::context_menu_entries(place);
  if (entries.empty()) return TRUE;  // no menu

  std::vector<WebKitContextMenuItem*> kept;
  for (auto entry : entries) {
    // Select All and the developer's entry each stand after a line, as in a text field's own menu.
    if (!kept.empty() && (entry == desktop::MenuEntry::SelectAll || entry == desktop::MenuEntry::Inspect))
      kept.push_back(WEBKIT_CONTEXT_MENU_ITEM(g_object_ref_sink(webkit_context_menu_item_new_separator())));
    kept.push_back(menu_item_for(menu, stock_action_of(entry)));
  }
  webkit_context_menu_remove_all(menu);
  for (auto* item : kept) {
    webkit_context_menu_append(menu, item);
    g_object_unref(item);
  }
  return FALSE;
}

}  // namespace zelt::shell
