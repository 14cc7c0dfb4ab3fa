/*
 * Rebuilds a tall one-page PDF as a document of ordinary pages. The first page's content and
 * resources go into one form, cut_positions chooses the slices in CSS pixels, and the scale S
 * converts them to points. Each new page then clips and shifts that form to show its slice. A new
 * catalog finally replaces the old one, and the result is written to memory.
 */
#include "documents/pdf_export/repaginate.h"

#include <algorithm>
#include <array>
#include <set>

#include <fmt/format.h>
#include <qpdf/Pl_String.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include "core/error.h"
#include "documents/pdf_export/cut_positions.h"

namespace zelt::pdf_export {

namespace {

using Handle = QPDFObjectHandle;

Handle real(double value) { return Handle::newReal(value, 4); }

// Entries that are not numbers count as 0, and so do missing ones.
std::array<double, 4> media_box(Handle& page) {
  Handle box = page.getKey("/MediaBox");
  if (!box.isArray()) throw AppError::other(fmt::format("mediabox: /MediaBox is {}", box.getTypeName()));
  std::array<double, 4> v{};
  for (int i = 0; i < 4; ++i) {
    if (i >= box.getArrayNItems()) break;
    Handle item = box.getArrayItem(i);
    if (item.isNumber()) v[i] = item.getNumericValue();
  }
  return v;
}

// A page may spread its content over several streams, but a form is a single stream, so the
// decoded parts are joined here.
std::string page_content(Handle& page) {
  std::string content;
  try {
    Pl_String out("page content", nullptr, content);
    QPDFPageObjectHelper(page).pipeContents(&out);
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("content: {}", e.what()));
  }
  return content;
}

// The page's own Resources, else the nearest ancestor's through Parent
// references; an empty dictionary when the walk breaks off.
Handle page_resources(Handle page) {
  // Remembers the parents visited, so that a cyclic tree ends the walk.
  std::set<QPDFObjGen> seen;
  Handle node = page;
  while (node.isDictionary()) {
    if (node.hasKey("/Resources")) return node.getKey("/Resources");
    Handle parent = node.getKey("/Parent");
    // A tree that leads back into itself has no ancestor with resources.
    if (!parent.isIndirect() || !seen.insert(parent.getObjGen()).second) break;
    node = parent;
  }
  return Handle::newDictionary();
}

// An indirect value can be shared by reference; a direct one is copied so that the form does not
// share the old page's own dictionary.
Handle copy_of(Handle value) { return value.isIndirect() ? value : value.shallowCopy(); }

}  // namespace

std::string repaginate_pdf(std::string_view tall_pdf, const Layout& layout) {
  // QPDF reads from this buffer without copying it, so it is declared before the QPDF object and
  // outlives it.
  const std::string bytes(tall_pdf);
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processMemoryFile("export.pdf", bytes.data(), bytes.size());
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("load: {}", e.what()));
  }

  std::vector<Handle> pages;
  try {
    pages = pdf.getAllPages();
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("page: {}", e.what()));
  }
  if (pages.empty()) throw AppError::other("no pages");
  Handle page = pages.front();
  if (!page.isDictionary()) throw AppError::other(fmt::format("page: the page is {}", page.getTypeName()));

  const auto [x0, y0, x1, y1] = media_box(page);
  const double W = x1 - x0;
  const double H = y1 - y0;
  // The corners are not reordered, so a box with swapped corners gives a negative side and is
  // refused here too.
  if (!(W > 1 && H > 1)) throw AppError::other("bad media box");
  const std::string content = page_content(page);
  Handle resources = copy_of(page_resources(page));

  Handle form = Handle::newStream(&pdf, content);
  Handle form_dict = form.getDict();
  form_dict.replaceKey("/Type", Handle::newName("/XObject"));
  form_dict.replaceKey("/Subtype", Handle::newName("/Form"));
  // The form keeps the tall page's coordinates, so its content needs no rewriting.
  form_dict.replaceKey("/BBox", Handle::newArray({real(x0), real(y0), real(x1), real(y1)}));
  form_dict.replaceKey("/Resources", resources);

  // The width stays unscaled: W = 523 gives PW = 595, PH ≈ 841.46 and UH ≈ 769.46 points. If H =
  // 3000 points stand for CH = 4000 pixels, S is 0.75 and U ≈ 1025.94 pixels. Without a usable
  // measurement CH is H, S is 1 and every cut is a hard one.
  const double PW = W + 2 * kMargin;
  const double PH = PW * kSqrt2;
  const double UH = PH - 2 * kMargin;
  const bool measured = layout.h > 1;
  const double CH = measured ? layout.h : H;
  const double S = H / CH;
  const double U = UH / S;
  const std::vector<double> cuts = cut_positions(CH, U, measured ? layout.b : std::vector<double>{});

  // The tree must exist as an indirect object before the pages, since each refers to it as Parent;
  // its entries are filled in after the loop.
  Handle tree = pdf.makeIndirectObject(Handle::newDictionary());
  Handle kids = Handle::newArray();
  for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
    const double s0 = cuts[i];
    // A block bottom may lie slightly past the usable line; the minimum keeps such a slice out of
    // the bottom margin.
    const double SH = std::min(S * (cuts[i + 1] - s0), UH);
    if (SH <= 0.5) continue;
    // The clip precedes cm because it is given in the new page's coordinates. The shift brings the
    // slice's top, y1 - S * s0, to PH - kMargin: with y1 = 3000, S = 0.75 and s0 = 1000, 2250
    // moves by -1444.54 to 805.46.
    const std::string slice = fmt::format("q {:.2f} {:.2f} {:.2f} {:.2f} re W n 1 0 0 1 {:.2f} {:.2f} cm /Fm0 Do Q",
                                          kMargin, PH - kMargin - SH, W, SH, kMargin - x0, PH - kMargin - y1 + S * s0);
    Handle stream = Handle::newStream(&pdf, slice);
    Handle xobjects = Handle::newDictionary();
    xobjects.replaceKey(kFormName, form);
    Handle page_resources = Handle::newDictionary();
    page_resources.replaceKey("/XObject", xobjects);
    Handle next = Handle::newDictionary();
    next.replaceKey("/Type", Handle::newName("/Page"));
    next.replaceKey("/Parent", tree);
    next.replaceKey("/MediaBox", Handle::newArray({real(0), real(0), real(PW), real(PH)}));
    next.replaceKey("/Resources", page_resources);
    next.replaceKey("/Contents", stream);
    kids.appendItem(pdf.makeIndirectObject(next));
  }
  if (kids.getArrayNItems() == 0) throw AppError::other("no pages produced");
  tree.replaceKey("/Type", Handle::newName("/Pages"));
  tree.replaceKey("/Kids", kids);
  tree.replaceKey("/Count", Handle::newInteger(kids.getArrayNItems()));
  Handle catalog = Handle::newDictionary();
  catalog.replaceKey("/Type", Handle::newName("/Catalog"));
  catalog.replaceKey("/Pages", tree);
  // The writer saves only what the trailer reaches, so objects that only the old catalog led to
  // drop out.
  pdf.getTrailer().replaceKey("/Root", pdf.makeIndirectObject(catalog));

  try {
    QPDFWriter writer(pdf);
    writer.setOutputMemory();
    writer.write();
    auto buffer = writer.getBufferSharedPointer();
    return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
  } catch (const std::exception& e) {
    throw AppError::other(fmt::format("save: {}", e.what()));
  }
}

}  // namespace zelt::pdf_export
