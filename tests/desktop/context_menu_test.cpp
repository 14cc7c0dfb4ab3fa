/*
 * Checks which entries the context menu offers for a place described by three flags.
 */
#include <gtest/gtest.h>

#include "desktop/context_menu.h"

namespace zelt::desktop {
namespace {

using E = MenuEntry;

TEST(ContextMenuTest, AFieldKeepsItsEditingEntriesSelectedTextKeepsCopyAndElsewhereNothingShows) {
  struct Case {
    const char* where;
    MenuPlace place;
    std::vector<MenuEntry> entries;
  };
  // As the rows show, the flags stand for an editable field, a selection and developer tools. A
  // field gives the same four entries with or without a selection, and Inspect comes last. The
  // lists are compared as vectors, so the order counts too.
  const Case cases[] = {
      {"plain page", {}, {}},
      {"a link or a picture without a selection", {false, false, false}, {}},
      {"selected text", {false, true, false}, {E::Copy}},
      {"a field", {true, false, false}, {E::Cut, E::Copy, E::Paste, E::SelectAll}},
      {"a field with a selection", {true, true, false}, {E::Cut, E::Copy, E::Paste, E::SelectAll}},
      {"plain page, developer tools on", {false, false, true}, {E::Inspect}},
      {"a field, developer tools on", {true, false, true}, {E::Cut, E::Copy, E::Paste, E::SelectAll, E::Inspect}},
  };
  for (const auto& c : cases) EXPECT_EQ(context_menu_entries(c.place), c.entries) << c.where;
}

}  // namespace
}  // namespace zelt::desktop
