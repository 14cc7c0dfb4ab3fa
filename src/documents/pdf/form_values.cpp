#include "documents/pdf/form_values.h"

#include <exception>
#include <set>
#include <vector>

#include <qpdf/QPDFFormFieldObjectHelper.hh>

#include "core/utf8_text.h"

namespace zelt::documents {

namespace {

std::string name_value(QPDFObjectHandle value) {
  if (value.isName()) return value.getName().substr(1);
  if (value.isString()) return value.getUTF8Value();
  return {};
}

// The field's value as a reader of the filled form sees it; none for a
// field that shows nothing.
std::string field_value(QPDFFormFieldObjectHelper& field) {
  if (field.isPushbutton() || field.getFieldType() == "/Sig") return {};
  QPDFObjectHandle value = field.getInheritableFieldValue("/V");
  // A ticked box's value is the name of its "on" state.
  if (field.isCheckbox()) return value.isName() && value.getName() != "/Off" ? "Yes" : "No";
  if (field.isRadioButton()) {
    const std::string chosen = name_value(value);
    return chosen == "Off" ? std::string() : chosen;
  }
  if (value.isArray()) {
    std::string out;
    for (auto& item : value.getArrayAsVector()) {
      const std::string one = name_value(item);
      if (one.empty()) continue;
      if (!out.empty()) out += ", ";
      out += one;
    }
    return out;
  }
  return name_value(value);
}

}  // namespace

PdfFormValues::PdfFormValues(QPDF& pdf) {
  try {
    auto form = std::make_unique<QPDFAcroFormDocumentHelper>(pdf);
    if (form->hasAcroForm()) form_ = std::move(form);
  } catch (const std::exception&) {
    form_.reset();
  }
}

std::string PdfFormValues::page_lines(QPDFPageObjectHelper page) {
  if (!form_) return {};
  std::string out;
  try {
    std::set<QPDFObjGen> seen;
    for (auto& widget : form_->getWidgetAnnotationsForPage(page)) {
      QPDFFormFieldObjectHelper field = form_->getFieldForAnnotation(widget);
      if (field.isNull()) continue;
      // The widgets of a radio group are kids without names of their own:
      // the group is the field, read once.
      QPDFFormFieldObjectHelper named = field;
      for (int up = 0; up < 32 && !named.getObjectHandle().hasKey("/T") && !named.getParent().isNull(); ++up)
        named = named.getParent();
      if (!seen.insert(named.getObjectHandle().getObjGen()).second) continue;
      const std::string value = field_value(field);
      if (trim_white_space(value).empty()) continue;
      QPDFObjectHandle own_label = field.getObjectHandle().getKey("/TU");
      const std::string label = own_label.isString() ? own_label.getUTF8Value() : named.getAlternativeName();
      if (!out.empty()) out += '\n';
      out += label.empty() ? value : label + ": " + value;
    }
  } catch (const std::exception&) {
    // A damaged form gives the values read before the damage.
  }
  return out;
}

std::string with_form_lines(std::string page_text, const std::string& form_lines) {
  if (form_lines.empty()) return page_text;
  if (!page_text.empty() && page_text.back() != '\n') page_text += '\n';
  return page_text + form_lines;
}

}  // namespace zelt::documents
