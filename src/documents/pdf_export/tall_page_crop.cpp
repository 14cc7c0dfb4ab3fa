/*
 * Shortens the first page by raising the lower edge of its MediaBox, leaving the content stream as
 * it is. Errors from QPDF pass through untranslated.
 */
#include "documents/pdf_export/tall_page_crop.h"

#include <stdexcept>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFWriter.hh>

namespace zelt::pdf_export {

std::string crop_first_page_from_top(std::string_view pdf_bytes, double height) {
  // The QPDF object reads from this copy, so the copy must outlive it.
  const std::string bytes(pdf_bytes);
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  pdf.processMemoryFile("printed.pdf", bytes.data(), bytes.size());
  auto pages = pdf.getAllPages();
  if (pages.empty()) throw std::runtime_error("the printed PDF has no pages");
  QPDFObjectHandle page = pages.front();
  QPDFObjectHandle box = page.getKey("/MediaBox");
  if (!box.isArray() || box.getArrayNItems() < 4) return bytes;
  const double x0 = box.getArrayItem(0).getNumericValue();
  const double y0 = box.getArrayItem(1).getNumericValue();
  const double x1 = box.getArrayItem(2).getNumericValue();
  const double y1 = box.getArrayItem(3).getNumericValue();
  // A page already short enough returns its original bytes, not a rewritten file.
  if (y1 - y0 <= height) return bytes;
  // PDF y grows upward, so the top y1 stays: a box from 0 to 14400 cropped to 3000 runs from 11400
  // to 14400.
  page.replaceKey("/MediaBox", QPDFObjectHandle::newArray({QPDFObjectHandle::newReal(x0, 4),
                                                            QPDFObjectHandle::newReal(y1 - height, 4),
                                                            QPDFObjectHandle::newReal(x1, 4),
                                                            QPDFObjectHandle::newReal(y1, 4)}));
  // Without a CropBox the visible area defaults to the new MediaBox; an old one could still
  // describe the former height.
  page.removeKey("/CropBox");
  QPDFWriter writer(pdf);
  writer.setOutputMemory();
  writer.write();
  auto buffer = writer.getBufferSharedPointer();
  return std::string(reinterpret_cast<const char*>(buffer->getBuffer()), buffer->getSize());
}

}  // namespace zelt::pdf_export
