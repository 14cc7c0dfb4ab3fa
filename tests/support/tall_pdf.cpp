/*
 * Builds a one-page PDF from a spec and reads page contents back out of PDF bytes. The page
 * dictionary is assembled by hand and linked into the empty document's page tree, so a media box
 * or resources that the spec leaves out stay missing. Both functions work in memory.
 */
#include "support/tall_pdf.h"

#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace zelt::testing {

namespace {

using OH = QPDFObjectHandle;

OH font_resources() {
  OH font = OH::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  OH fonts = OH::newDictionary();
  fonts.replaceKey("/F1", font);
  OH resources = OH::newDictionary();
  resources.replaceKey("/Font", fonts);
  return resources;
}

}  // namespace

std::string make_tall_pdf(const TallPdfSpec& spec) {
  QPDF pdf;
  pdf.emptyPDF();
  // This handle refers to the document's own page tree, so the changes made through it below land
  // in the PDF.
  OH tree = pdf.getRoot().getKey("/Pages");
  OH page = OH::newDictionary();
  page.replaceKey("/Type", OH::newName("/Page"));
  page.replaceKey("/Parent", tree);
  if (spec.media_box) {
    const auto& b = *spec.media_box;
    page.replaceKey("/MediaBox",
                    OH::newArray({OH::newReal(b[0], 3), OH::newReal(b[1], 3), OH::newReal(b[2], 3), OH::newReal(b[3], 3)}));
  }
  if (spec.resources == ResourcesAt::Page) page.replaceKey("/Resources", font_resources());
  if (spec.resources == ResourcesAt::Parent) tree.replaceKey("/Resources", font_resources());
  page.replaceKey("/Contents", OH::newStream(&pdf, spec.content));
  // The format requires kids to be indirect references, and /Count must agree with them.
  tree.replaceKey("/Kids", OH::newArray({pdf.makeIndirectObject(page)}));
  tree.replaceKey("/Count", OH::newInteger(1));
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

std::vector<std::string> page_contents(const std::string& bytes) {
  QPDF pdf;
  // QPDF reads from this buffer without copying it, so `bytes` has to outlive `pdf`.
  pdf.processMemoryFile("pages.pdf", bytes.data(), bytes.size());
  std::vector<std::string> out;
  for (OH page : pdf.getAllPages()) {
    std::string content;
    // A page with several content streams still ends up as one string.
    Pl_String sink("content", nullptr, content);
    QPDFPageObjectHelper(page).pipeContents(&sink);
    out.push_back(content);
  }
  return out;
}

}  // namespace zelt::testing
