#include "documents/pdf/content_text.h"

#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include <qpdf/QPDF.hh>

#include "documents/pdf/capped_stream.h"
#include "documents/pdf/font_decoding.h"

namespace zelt::documents {

namespace {

// A TJ adjustment (thousandths of the font size, leftwards) at least this wide
// stands for a space between words.
constexpr double kWordGap = 200;

struct PageTooLarge : std::runtime_error {
  PageTooLarge() : std::runtime_error("page content over the limit") {}
};

struct PageState {
  QPDF* pdf = nullptr;
  std::size_t budget = kPageContentBudget;
  std::string text;
  std::set<QPDFObjGen> open_forms;
  std::map<QPDFObjGen, FontDecoder> fonts;

  void line_break() {
    if (!text.empty() && text.back() != '\n') text.push_back('\n');
  }
  void blank() {
    if (!text.empty() && text.back() != ' ' && text.back() != '\n') text.push_back(' ');
  }
  // Decoded data, or PageTooLarge once the page's budget is spent.
  bool read(QPDFObjectHandle stream, std::string& out) {
    if (read_stream_capped(stream, out, budget)) return true;
    if (budget == 0) throw PageTooLarge();
    return false;
  }
};

QPDFObjectHandle dictionary_entry(QPDFObjectHandle dict, const std::string& group, const std::string& name) {
  if (!dict.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle inner = dict.getKey(group);
  if (!inner.isDictionary()) return QPDFObjectHandle::newNull();
  return inner.getKey(name);
}

// One content stream (the page's, or a form's) with the resources it names.
class ContentText : public QPDFObjectHandle::ParserCallbacks {
 public:
  ContentText(PageState& page, QPDFObjectHandle resources, int depth)
      : page_(page), resources_(resources), depth_(depth) {}

  void run(const std::string& content) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(page_.pdf, content);
    try {
      QPDFObjectHandle::parseContentStream(stream, this);
    } catch (...) {
      release(stream);
      throw;
    }
    release(stream);
  }

  void handleObject(QPDFObjectHandle object) override {
    if (!object.isOperator()) {
      operands_.push_back(object);
      return;
    }
    const std::string op = object.getOperatorValue();
    operate(op);
    operands_.clear();
  }
  void handleEOF() override {}

 private:
  // The copy made for parsing stays in the document's object table; its data
  // need not stay with it.
  static void release(QPDFObjectHandle stream) {
    stream.replaceStreamData(std::string(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }

  void operate(const std::string& op) {
    if (op == "Tj") {
      show(0);
    } else if (op == "'") {
      page_.line_break();
      show(0);
    } else if (op == "\"") {
      page_.line_break();
      show(2);
    } else if (op == "TJ") {
      show_array();
    } else if (op == "Td" || op == "TD" || op == "T*" || op == "Tm") {
      page_.line_break();
    } else if (op == "Tf") {
      if (!operands_.empty() && operands_[0].isName()) select_font(operands_[0].getName());
    } else if (op == "Do") {
      if (!operands_.empty() && operands_[0].isName()) draw(operands_[0].getName());
    }
  }

  void show(std::size_t operand) {
    if (operand < operands_.size() && operands_[operand].isString())
      page_.text += font_.decode(operands_[operand].getStringValue());
  }

  void show_array() {
    if (operands_.empty() || !operands_[0].isArray()) return;
    for (auto& item : operands_[0].getArrayAsVector()) {
      if (item.isString()) page_.text += font_.decode(item.getStringValue());
      else if (item.isNumber() && -item.getNumericValue() >= kWordGap) page_.blank();
    }
  }

  void select_font(const std::string& name) {
    QPDFObjectHandle font = dictionary_entry(resources_, "/Font", name);
    if (!font.isIndirect()) {
      font_ = FontDecoder::from_font(font, page_.budget);
      return;
    }
    auto it = page_.fonts.find(font.getObjGen());
    if (it == page_.fonts.end())
      it = page_.fonts.emplace(font.getObjGen(), FontDecoder::from_font(font, page_.budget)).first;
    font_ = it->second;
  }

  void draw(const std::string& name) {
    QPDFObjectHandle form = dictionary_entry(resources_, "/XObject", name);
    if (!form.isStream() || !form.isFormXObject()) return;
    // A form that draws itself, directly or through others, is not entered
    // again; nor are forms deeper than any real document nests them.
    if (depth_ >= kDeepestForm || page_.open_forms.count(form.getObjGen())) return;
    std::string content;
    if (!page_.read(form, content)) return;
    QPDFObjectHandle resources = form.getDict().getKey("/Resources");
    page_.open_forms.insert(form.getObjGen());
    ContentText inner(page_, resources.isDictionary() ? resources : resources_, depth_ + 1);
    inner.run(content);
    page_.open_forms.erase(form.getObjGen());
  }

  PageState& page_;
  QPDFObjectHandle resources_;
  int depth_;
  std::vector<QPDFObjectHandle> operands_;
  FontDecoder font_;
};

}  // namespace

std::string extract_page_text(QPDFPageObjectHelper page) {
  PageState state;
  state.pdf = page.getObjectHandle().getOwningQPDF();
  if (!state.pdf) return {};
  try {
    std::string content;
    for (auto& stream : page.getPageContents()) {
      if (!state.read(stream, content)) return {};
      content.push_back('\n');
    }
    ContentText text(state, page.getAttribute("/Resources", false), 0);
    text.run(content);
  } catch (const std::exception&) {
    return {};
  }
  return state.text;
}

}  // namespace zelt::documents
