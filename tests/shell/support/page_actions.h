#pragma once
// Scripts that drive the page as a person does (clicking, typing), shared by
// the window tests so that each names the same action the same way. The
// actions are bodies for run_js that answer true once done and false when
// what they look for is not there; the finders are script expressions.
#include <string>

namespace zelt::testing {

// The first element the CSS selector finds in the page, as a script expression.
std::string element(const std::string& selector);

// The button whose accessible name (its label, else its text) is exactly
// `name`, inside `within` (a script expression), as a script expression.
std::string button(const std::string& name, const std::string& within = "document");
// Clicks that button.
std::string click(const std::string& name, const std::string& within = "document");

// Clicks the first button inside `within` whose text starts with `text`, even
// a disabled one (which a click leaves as it is).
std::string click_button(const std::string& text, const std::string& within = "document");
// As click_button, but answers false, without a click, when that first button is disabled.
std::string click_button_if_enabled(const std::string& text, const std::string& within = "document");
// Clicks the first enabled button inside `within` whose text starts with
// `text`; false also when `within` is not there.
std::string click_enabled_button(const std::string& text, const std::string& within = "document");

// Clicks the first element the CSS selector finds whose text, trimmed, is exactly `text`.
std::string click_text(const std::string& selector, const std::string& text);
// As click_text, among the enabled elements only.
std::string click_enabled_text(const std::string& selector, const std::string& text);

// Sets a React-controlled field (an input or a text area; `field` is a
// script expression) the way typing does; a missing field throws, which
// fails the script.
std::string type_into(const std::string& field, const std::string& value);
// As type_into, but answers false when the field is not there.
std::string type_into_if_present(const std::string& field, const std::string& value);

}  // namespace zelt::testing
