/*
 * Builds small PDF documents page by page and writes them to disk. write_pdf feeds each PdfPage to
 * one Builder, which turns its fields into content operators plus the resources those operators
 * name, and appends the page to a QPDF document that shares one default font and one image among
 * its pages. The looping page tree is made differently: a finished file is read back for its
 * object numbers, then extended with an appended update. qpdf_check runs the external tool on a
 * finished file.
 */
#include "support/pdf_builder.h"

#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>

#include <fmt/format.h>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace zelt::testing {

namespace {

using OH = QPDFObjectHandle;

// Parentheses and backslashes delimit or escape a PDF string literal, so `a(b` becomes `a\(b`;
// other bytes pass unchanged, which lets a test give raw font codes.
std::string escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '(' || c == ')' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string text_content(const std::string& text, int y = 720) {
  if (text.empty()) return {};
  return fmt::format("BT /F1 12 Tf 72 {} Td ({}) Tj ET\n", y, escaped(text));
}

// Lays the 4 by 4 squares out 50 to a row, 10 points apart: i = 59 lands at x = 20 + 9 * 10 = 110,
// y = 100 + 10 = 110. Each has its own fill operator, so each is a separate path.
std::string rectangles_content(int count) {
  std::string out = "0 0 1 rg\n";
  for (int i = 0; i < count; ++i) out += fmt::format("{} {} 4 4 re f\n", 20 + (i % 50) * 10, 100 + (i / 50) * 10);
  return out;
}

class Builder {
 public:
  Builder() {
    pdf_.emptyPDF();
    font_ = pdf_.makeIndirectObject(OH::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica "
                                              "/Encoding /WinAnsiEncoding >>"));
    image_ = OH::newStream(&pdf_, std::string("\x80", 1));
    image_.replaceDict(OH::parse("<< /Type /XObject /Subtype /Image /Width 1 /Height 1 "
                                 "/ColorSpace /DeviceGray /BitsPerComponent 8 >>"));
  }

  // An uninitialized `font` selects the shared one; either way the content finds it as /F1.
  OH resources(OH xobjects = OH::newDictionary(), OH font = OH()) {
    OH r = OH::newDictionary();
    OH fonts = OH::newDictionary();
    fonts.replaceKey("/F1", font.isInitialized() ? font : font_);
    r.replaceKey("/Font", fonts);
    r.replaceKey("/XObject", xobjects);
    return r;
  }

  OH form(const std::string& content, OH xobjects = OH::newDictionary()) {
    OH f = OH::newStream(&pdf_, content);
    OH dict = OH::parse("<< /Type /XObject /Subtype /Form /BBox [0 0 612 792] >>");
    dict.replaceKey("/Resources", resources(xobjects));
    f.replaceDict(dict);
    return f;
  }

  // A chain of `depth` forms, the innermost drawing the image; the outermost.
  OH image_forms(int depth) {
    OH xobjects = OH::newDictionary();
    xobjects.replaceKey("/Im1", image_);
    OH inner = form("q 50 0 0 50 100 100 cm /Im1 Do Q\n", xobjects);
    // The innermost form already counts as one, so depth 3 wraps twice (d = 2, then 1) and depth 1
    // not at all.
    for (int d = depth - 1; d >= 1; --d) {
      OH wrap = OH::newDictionary();
      wrap.replaceKey("/Fm1", inner);
      inner = form("/Fm1 Do\n", wrap);
    }
    return inner;
  }

  void add(const PdfPage& spec) {
    std::string content(spec.blank_bytes, ' ');
    if (spec.blank_bytes) content.push_back('\n');
    OH xobjects = OH::newDictionary();
    content += text_content(spec.text);
    if (spec.rectangles) content += rectangles_content(spec.rectangles);
    if (spec.rectangles_in_form) {
      xobjects.replaceKey("/Fr1", form(rectangles_content(spec.rectangles_in_form)));
      content += "/Fr1 Do\n";
    }
    if (spec.image) {
      xobjects.replaceKey("/Im1", image_);
      content += "q 50 0 0 50 100 100 cm /Im1 Do Q\n";
    }
    if (spec.image_form_depth > 0) {
      xobjects.replaceKey("/Fm1", image_forms(spec.image_form_depth));
      content += "/Fm1 Do\n";
    }
    if (spec.self_drawing_form) {
      // The form has to exist before its resources can name it, so it is created with an empty
      // /XObject dictionary that is then swapped for one pointing back at it.
      OH self = form(text_content("inside the form", 600) + "/Fs1 Do\n");
      OH own = OH::newDictionary();
      own.replaceKey("/Fs1", self);
      self.getDict().getKey("/Resources").replaceKey("/XObject", own);
      xobjects.replaceKey("/Fs1", self);
      content += "/Fs1 Do\n";
    }
    OH page = pdf_.makeIndirectObject(
        OH::parse(fmt::format("<< /Type /Page /MediaBox [0 0 {} {}] >>", spec.width, spec.height)));
    page.replaceKey("/Resources", resources(xobjects, page_font(spec)));
    page.replaceKey("/Contents", OH::newStream(&pdf_, content));
    QPDFPageDocumentHelper(pdf_).addPage(QPDFPageObjectHelper(page), false);
  }

  QPDF& pdf() { return pdf_; }

  // The shared font, or one of the page's own encoding and map.
  OH page_font(const PdfPage& spec) {
    // An embedded program wins over the differences and the ToUnicode map, which are then ignored.
    if (!spec.font_program.empty()) {
      OH descriptor = OH::parse("<< /Type /FontDescriptor /FontName /CMR10 /Flags 4 >>");
      descriptor.replaceKey("/FontFile", OH::newStream(&pdf_, spec.font_program));
      OH font = OH::parse("<< /Type /Font /Subtype /Type1 /BaseFont /CMR10 >>");
      font.replaceKey("/FontDescriptor", pdf_.makeIndirectObject(descriptor));
      return pdf_.makeIndirectObject(font);
    }
    if (spec.font_differences.empty() && spec.font_to_unicode.empty()) return font_;
    OH font = OH::parse(fmt::format("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica /Encoding << "
                                    "/BaseEncoding /WinAnsiEncoding /Differences [ {} ] >> >>",
                                    spec.font_differences));
    if (!spec.font_to_unicode.empty()) font.replaceKey("/ToUnicode", OH::newStream(&pdf_, spec.font_to_unicode));
    return pdf_.makeIndirectObject(font);
  }

  void write(const std::filesystem::path& file) {
    QPDFWriter writer(pdf_, file.c_str());
    writer.setStaticID(true);
    writer.write();
  }

 private:
  QPDF pdf_;
  OH font_;
  OH image_;
};

}  // namespace

void write_pdf(const std::filesystem::path& file, const std::vector<PdfPage>& pages) {
  Builder b;
  for (const auto& page : pages) b.add(page);
  b.write(file);
}

void write_looping_page_tree_pdf(const std::filesystem::path& file) {
  // The writer walks the page tree, so the loop is put into the written bytes:
  // a well-formed file first, then its tree's kids and count replaced by an
  // update at the end of the file.
  write_pdf(file, {PdfPage{"first page of a looping tree"}, PdfPage{"second page of a looping tree"}});
  // Reads the file back because the writer assigns the object numbers. What the update needs is
  // copied to text and integers before the file is overwritten.
  QPDF pdf;
  pdf.processFile(file.c_str());
  OH pages = pdf.getRoot().getKey("/Pages");
  OH kids = pages.getKey("/Kids");
  const std::string kid0 = kids.getArrayItem(0).unparse();
  const std::string kid1 = kids.getArrayItem(1).unparse();
  const auto id = pages.getObjGen();
  const std::string root = pdf.getTrailer().getKey("/Root").unparse();
  const int size = static_cast<int>(pdf.getTrailer().getKey("/Size").getIntValue());

  std::string bytes;
  {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) throw std::runtime_error("cannot read the fixture");
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
    std::fclose(in);
  }
  // The last startxref gives the newest cross-reference position; 9 is the length of that word,
  // and strtol skips the line break after it.
  const auto at = bytes.rfind("startxref");
  const long previous = std::strtol(bytes.c_str() + at + 9, nullptr, 10);
  const long offset = static_cast<long>(bytes.size());
  // Reuses the page tree's own object number, so this later definition replaces the first. kid0
  // and kid1 already read like `3 0 R`, which is why just the self-reference gets an R here.
  const std::string object = fmt::format("{} {} obj\n<< /Type /Pages /Kids [ {} {} {} {} R ] /Count 10 >>\nendobj\n",
                                         id.getObj(), id.getGen(), kid0, kid1, id.getObj(), id.getGen());
  const long xref = offset + static_cast<long>(object.size());
  bytes += object;
  // A cross-reference entry must be exactly 20 bytes, hence the padded numbers and the blank
  // before the line break. /Prev leads readers to the earlier table for the objects not redefined.
  bytes += fmt::format("xref\n{} 1\n{:010} {:05} n \ntrailer\n<< /Size {} /Root {} /Prev {} >>\nstartxref\n{}\n%%EOF\n",
                       id.getObj(), offset, id.getGen(), size, root, previous, xref);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (!out) throw std::runtime_error("cannot write the fixture");
  std::fwrite(bytes.data(), 1, bytes.size(), out);
  std::fclose(out);
}

int qpdf_check(const std::filesystem::path& file) {
  const std::string command = fmt::format("'{}' --check '{}' >/dev/null 2>&1", ZELT_QPDF_TOOL, file.string());
  const int status = std::system(command.c_str());
  // -1 stands for a shell that did not exit normally, such as one ended by a signal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string filler_text(std::size_t bytes) {
  std::string out;
  for (std::size_t i = 0; i < bytes; ++i) out.push_back(static_cast<char>('a' + i % 26));
  return out;
}

}  // namespace zelt::testing
