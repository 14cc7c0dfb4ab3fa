#pragma once
// The filled values of a PDF's form fields (AcroForm widgets: text fields,
// check boxes, radio buttons, choices), which sit in annotations above the
// page and so are no part of its text: a service report's serial number and
// readings. Both PDF readers put them after their page's text.
#include <cstddef>
#include <memory>
#include <string>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

namespace zelt::documents {

class PdfFormValues {
 public:
  // Reads the document's form once; a document without one, or whose form
  // cannot be read, has no values.
  explicit PdfFormValues(QPDF& pdf);

  // One line per field with a widget on the page, in the page's order, each
  // field once: "label: value" with the field's label (its alternative name,
  // else its full name), or the value alone for a field without a name. A
  // check box is "Yes" or "No", a radio group its chosen option, a choice
  // its chosen items parted by ", "; an empty text field and buttons give
  // no line. Empty when there are none.
  std::string page_lines(QPDFPageObjectHelper page);

 private:
  std::unique_ptr<QPDFAcroFormDocumentHelper> form_;
};

// The page's text with its form lines after it, on lines of their own.
std::string with_form_lines(std::string page_text, const std::string& form_lines);

}  // namespace zelt::documents
