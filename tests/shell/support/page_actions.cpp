/*
 * Builds JavaScript text for the tests to run; nothing here touches the page itself. The finders
 * give expressions and the other functions give bodies that end in a return, so a finder can be
 * pasted into a body, as click does with button. Text to match or type goes through
 * Json(...).dump(), which makes it a quoted, escaped literal, while `within` and `field` are
 * pasted in as script.
 */
#include "shell/support/page_actions.h"

#include "core/json.h"

namespace zelt::testing {

namespace {

// React watches the element's own value setter, not the property, and then
// listens for the input event.
std::string set_field_value(const std::string& value) {
  // Needs a variable named `field` declared by the script before it. The prototype follows the
  // element's kind because the native setter of one kind throws when called on the other.
  return "const proto = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;"
         "Object.getOwnPropertyDescriptor(proto, 'value').set.call(field, " + Json(value).dump() + ");"
         "field.dispatchEvent(new Event('input', { bubbles: true }));"
         "return true;";
}

}  // namespace

std::string element(const std::string& selector) { return "document.querySelector(" + Json(selector).dump() + ")"; }

// `within` in parentheses, so that any expression may scope the search.
std::string button(const std::string& name, const std::string& within) {
  return "[...(" + within + ").querySelectorAll('button')].find((b) => (b.getAttribute('aria-label') ?? b.textContent.trim()) === " +
         Json(name).dump() + ")";
}

std::string click(const std::string& name, const std::string& within) {
  return "const b = " + button(name, within) + "; if (!b) return false; b.click(); return true;";
}

std::string click_button(const std::string& text, const std::string& within) {
  return "const b = [...(" + within + ").querySelectorAll('button')].find((b) => b.textContent.trim().startsWith(" + Json(text).dump() +
         "));"
         "if (!b) return false; b.click(); return true;";
}

std::string click_button_if_enabled(const std::string& text, const std::string& within) {
  return "const b = [...(" + within + ").querySelectorAll('button')].find((b) => b.textContent.trim().startsWith(" + Json(text).dump() +
         "));"
         "if (!b || b.disabled) return false; b.click(); return true;";
}

std::string click_enabled_button(const std::string& text, const std::string& within) {
  // A null root makes `b` null, so the body answers false instead of throwing on querySelectorAll.
  // Since the search itself skips disabled buttons, "Save" reaches an enabled "Save as" that
  // follows a disabled "Save".
  return "const root = " + within + ";"
         "const b = root && [...root.querySelectorAll('button')].find((b) => !b.disabled && b.textContent.trim().startsWith(" +
         Json(text).dump() + "));"
         "if (!b) return false; b.click(); return true;";
}

std::string click_text(const std::string& selector, const std::string& text) {
  return "const b = [...document.querySelectorAll(" + Json(selector).dump() + ")].find((b) => b.textContent.trim() === " +
         Json(text).dump() + "); if (!b) return false; b.click(); return true;";
}

std::string click_enabled_text(const std::string& selector, const std::string& text) {
  return "const b = [...document.querySelectorAll(" + Json(selector).dump() + ")].find((b) => b.textContent.trim() === " +
         Json(text).dump() + " && !b.disabled); if (!b) return false; b.click(); return true;";
}

std::string type_into(const std::string& field, const std::string& value) {
  return "const field = " + field + ";" + set_field_value(value);
}

std::string type_into_if_present(const std::string& field, const std::string& value) {
  // The check has to come before the shared setter code, which throws on a null field.
  return "const field = " + field + ";"
         "if (!field) return false;" +
         set_field_value(value);
}

}  // namespace zelt::testing
