/*
 * Interprets a page's content streams to find which characters stand where. extract_page_text
 * joins the streams and runs them through a ContentText, which gathers operands until an operator
 * comes and then updates its matrices and text state or shows a string. Shown glyphs become
 * PlacedChars in the PageState, which the page and the forms it draws share along with the
 * decoding budget, the font cache and the set of open forms. A form is run by a nested ContentText
 * with its own resources and matrix. The gathered characters are joined into text once everything
 * has run.
 */
#include "documents/pdf/content_text.h"

#include <cmath>
#include <map>
#include <set>
#include <stdexcept>
#include <vector>

#include <qpdf/QPDF.hh>

#include "documents/pdf/capped_stream.h"
#include "documents/pdf/font_decoding.h"
#include "documents/pdf/page_words.h"

namespace zelt::documents {

namespace {

// An affine matrix [a b c d e f], as PDF writes them.
struct Matrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
  // This one, then `then`.
  Matrix times(const Matrix& then) const {
    // Points are row vectors, so the order matters: a translation by 10 followed by a doubling
    // moves the origin to 20, a doubling followed by that translation moves it to 10.
    return {a * then.a + b * then.c, a * then.b + b * then.d, c * then.a + d * then.c, c * then.b + d * then.d,
            e * then.a + f * then.c + then.e, e * then.b + f * then.d + then.f};
  }
  static Matrix translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
};

// What q saves and Q restores: the transformation and the text state.
struct GraphicsState {
  Matrix ctm;
  double char_spacing = 0;
  double word_spacing = 0;
  double horizontal_scale = 1;
  double leading = 0;
  double rise = 0;
  double font_size = 0;
  FontDecoder font;
};

constexpr std::size_t kDeepestSave = 256;

struct PageTooLarge : std::runtime_error {
  PageTooLarge() : std::runtime_error("page content over the limit") {}
};

struct PageState {
  QPDF* pdf = nullptr;
  std::size_t budget = kPageContentBudget;
  std::vector<PlacedChar> chars;
  // The forms being run right now, which draw checks to stop a cycle.
  std::set<QPDFObjGen> open_forms;
  // Decoders by object number, so that a font selected many times on a page is decoded and charged
  // to the budget once.
  std::map<QPDFObjGen, FontDecoder> fonts;

  // Decoded data, or PageTooLarge once the page's budget is spent.
  bool read(QPDFObjectHandle stream, std::string& out) {
    if (read_stream_capped(stream, out, budget)) return true;
    // A budget of 0 ends the whole page; with some left, the stream alone was unreadable and the
    // caller decides.
    if (budget == 0) throw PageTooLarge();
    return false;
  }
};

// Gives a null object when the group or the name is missing, so callers need to test just the type
// of what they get.
QPDFObjectHandle dictionary_entry(QPDFObjectHandle dict, const std::string& group, const std::string& name) {
  if (!dict.isDictionary()) return QPDFObjectHandle::newNull();
  QPDFObjectHandle inner = dict.getKey(group);
  if (!inner.isDictionary()) return QPDFObjectHandle::newNull();
  return inner.getKey(name);
}

// One content stream (the page's, or a form's) with the resources it names.
class ContentText : public QPDFObjectHandle::ParserCallbacks {
 public:
  ContentText(PageState& page, QPDFObjectHandle resources, int depth, Matrix ctm = {})
      : page_(page), resources_(resources), depth_(depth) {
    state_.ctm = ctm;
  }

  void run(const std::string& content) {
    QPDFObjectHandle stream = QPDFObjectHandle::newStream(page_.pdf, content);
    try {
      QPDFObjectHandle::parseContentStream(stream, this);
    } catch (...) {
      // An exception from an operator, such as PageTooLarge from a nested form, also leaves
      // through here, and the copy must be emptied then too.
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
    // Cleared after unknown operators as well, so that their operands are not taken for those of
    // the next one.
    operands_.clear();
  }
  void handleEOF() override {}

 private:
  // The copy made for parsing stays in the document's object table; its data
  // need not stay with it.
  static void release(QPDFObjectHandle stream) {
    stream.replaceStreamData(std::string(), QPDFObjectHandle::newNull(), QPDFObjectHandle::newNull());
  }

  // A missing operand or one that is no number counts as 0; operators that must not run on such a
  // 0 ask numbers() first.
  double number(std::size_t i) {
    return i < operands_.size() && operands_[i].isNumber() ? operands_[i].getNumericValue() : 0;
  }
  bool numbers(std::size_t count) {
    if (operands_.size() < count) return false;
    for (std::size_t i = operands_.size() - count; i < operands_.size(); ++i)
      if (!operands_[i].isNumber()) return false;
    return true;
  }

  void operate(const std::string& op) {
    if (op == "q") {
      // Saves nested deeper than any real page are not kept, so a page of
      // "q" alone cannot fill the memory.
      if (saved_.size() < kDeepestSave) saved_.push_back(state_);
      else ++unsaved_;
    } else if (op == "Q") {
      // The innermost saves are the ones not kept, so their Q come first. After 258 "q", two are
      // only counted: the first two "Q" count them off and the third restores the last kept state.
      if (unsaved_ > 0) {
        --unsaved_;
      } else if (!saved_.empty()) {
        state_ = saved_.back();
        saved_.pop_back();
      }
    } else if (op == "cm" && numbers(6)) {
      // The new matrix applies before the current one: later coordinates go through it first and
      // then through what was in force.
      state_.ctm = Matrix{number(0), number(1), number(2), number(3), number(4), number(5)}.times(state_.ctm);
    } else if (op == "BT") {
      text_matrix_ = line_matrix_ = Matrix{};
    } else if (op == "Tm" && numbers(6)) {
      text_matrix_ = line_matrix_ = Matrix{number(0), number(1), number(2), number(3), number(4), number(5)};
    } else if (op == "Td" && numbers(2)) {
      move_line(number(0), number(1));
    } else if (op == "TD" && numbers(2)) {
      // "0 -14 TD" sets the leading to 14, so that a following "T*" moves down another 14.
      state_.leading = -number(1);
      move_line(number(0), number(1));
    } else if (op == "T*") {
      move_line(0, -state_.leading);
    } else if (op == "Tc" && numbers(1)) {
      state_.char_spacing = number(0);
    } else if (op == "Tw" && numbers(1)) {
      state_.word_spacing = number(0);
    } else if (op == "Tz" && numbers(1)) {
      // The operand is a percentage: 80 becomes 0.8.
      state_.horizontal_scale = number(0) / 100;
    } else if (op == "TL" && numbers(1)) {
      state_.leading = number(0);
    } else if (op == "Ts" && numbers(1)) {
      state_.rise = number(0);
    } else if (op == "Tj") {
      show(0);
    } else if (op == "'") {
      move_line(0, -state_.leading);
      show(0);
    } else if (op == "\"") {
      // The operands are word spacing, character spacing and the string, in this order; both
      // spacings stay in force after it.
      state_.word_spacing = number(0);
      state_.char_spacing = number(1);
      move_line(0, -state_.leading);
      show(2);
    } else if (op == "TJ") {
      show_array();
    } else if (op == "Tf") {
      if (operands_.size() >= 2 && operands_[0].isName()) {
        select_font(operands_[0].getName());
        state_.font_size = number(1);
      }
    } else if (op == "Do") {
      if (!operands_.empty() && operands_[0].isName()) draw(operands_[0].getName());
    }
  }

  void move_line(double x, double y) {
    // The offset counts from the start of the current line, not from where its last glyph ended;
    // that is why the line matrix is kept beside the text matrix, which moves on with each glyph.
    line_matrix_ = Matrix::translation(x, y).times(line_matrix_);
    text_matrix_ = line_matrix_;
  }

  void show(std::size_t operand) {
    if (operand < operands_.size() && operands_[operand].isString()) show_string(operands_[operand].getStringValue());
  }

  void show_array() {
    if (operands_.empty() || !operands_[0].isArray()) return;
    // Numbers between the strings move the pen back by thousandths of the font size: -250 at size
    // 12 moves it forward by 3. Such a move can be the gap between two words that no blank
    // character marks.
    for (auto& item : operands_[0].getArrayAsVector()) {
      if (item.isString()) show_string(item.getStringValue());
      else if (item.isNumber())
        text_matrix_ = Matrix::translation(-item.getNumericValue() / 1000 * state_.font_size * state_.horizontal_scale, 0)
                           .times(text_matrix_);
    }
  }

  // Each glyph where it stands on the page: its advance without the spacing
  // that follows it, so letter spacing shows as a gap as it does on paper.
  void show_string(const std::string& codes) {
    for (const auto& glyph : state_.font.glyphs(codes)) {
      // Font size, horizontal scale and rise come first, then the text matrix, then the page's
      // transformation. The translation of the product is the glyph's origin on the page.
      const Matrix placed = Matrix{state_.font_size * state_.horizontal_scale, 0, 0, state_.font_size, 0, state_.rise}
                                .times(text_matrix_)
                                .times(state_.ctm);
      // Widths are in thousandths of the font size: 500 at size 12 is 6 units.
      const double own = glyph.width / 1000 * state_.font_size * state_.horizontal_scale;
      const Matrix to_page = text_matrix_.times(state_.ctm);
      // The root of the determinant is the mean scale of both axes and does not change with
      // rotation: size 12 under a doubling gives 24. The absolute values keep mirrored text at a
      // positive size.
      const double size = std::abs(state_.font_size) * std::sqrt(std::abs(to_page.a * to_page.d - to_page.b * to_page.c));
      const double left = placed.e;
      const double right = Matrix::translation(own, 0).times(to_page).e;
      const bool blank = glyph.text == " " || glyph.text == "\u00A0";
      // A glyph without known text is not recorded, but the text matrix still moves by its
      // advance, so what follows stands in the right place.
      if (!glyph.text.empty())
        page_.chars.push_back({blank ? PlacedChar::Kind::Space : PlacedChar::Kind::Glyph, glyph.text,
                               std::min(left, right), std::max(left, right), placed.f, size});
      // With a glyph 6 wide, character spacing 1, word spacing 2 and full scale, a blank moves the
      // pen by 9 and another glyph by 7.
      const double advance =
          own + (state_.char_spacing + (glyph.word_space ? state_.word_spacing : 0)) * state_.horizontal_scale;
      text_matrix_ = Matrix::translation(advance, 0).times(text_matrix_);
    }
  }

  void select_font(const std::string& name) {
    QPDFObjectHandle font = dictionary_entry(resources_, "/Font", name);
    // A font written directly into the resources has no object number to tell it from another, so
    // it bypasses the cache and is decoded at each selection.
    if (!font.isIndirect()) {
      state_.font = FontDecoder::from_font(font, page_.budget);
      return;
    }
    auto it = page_.fonts.find(font.getObjGen());
    if (it == page_.fonts.end())
      it = page_.fonts.emplace(font.getObjGen(), FontDecoder::from_font(font, page_.budget)).first;
    state_.font = it->second;
  }

  void draw(const std::string& name) {
    QPDFObjectHandle form = dictionary_entry(resources_, "/XObject", name);
    if (!form.isStream() || !form.isFormXObject()) return;
    // A form that draws itself, directly or through others, is not entered
    // again; nor are forms deeper than any real document nests them.
    if (depth_ >= kDeepestForm || page_.open_forms.count(form.getObjGen())) return;
    std::string content;
    // Each drawing decodes the form again and charges the page's budget again, which also bounds a
    // page that draws one form many times.
    if (!page_.read(form, content)) return;
    QPDFObjectHandle resources = form.getDict().getKey("/Resources");
    Matrix form_matrix;
    QPDFObjectHandle m = form.getDict().getKey("/Matrix");
    if (m.isArray() && m.getArrayNItems() == 6) {
      double v[6];
      // An entry that is no number falls back to that of the identity matrix.
      for (int i = 0; i < 6; ++i) v[i] = m.getArrayItem(i).isNumber() ? m.getArrayItem(i).getNumericValue() : (i == 0 || i == 3);
      form_matrix = Matrix{v[0], v[1], v[2], v[3], v[4], v[5]};
    }
    page_.open_forms.insert(form.getObjGen());
    // A form without resources of its own looks names up in those of the stream that draws it.
    ContentText inner(page_, resources.isDictionary() ? resources : resources_, depth_ + 1,
                      form_matrix.times(state_.ctm));
    inner.run(content);
    // Once closed, the form may be drawn again further on. An exception skips this line, but it
    // also ends the page and its state.
    page_.open_forms.erase(form.getObjGen());
  }

  PageState& page_;
  QPDFObjectHandle resources_;
  int depth_;
  std::vector<QPDFObjectHandle> operands_;
  GraphicsState state_;
  std::vector<GraphicsState> saved_;
  std::size_t unsaved_ = 0;
  Matrix text_matrix_;
  Matrix line_matrix_;
};

}  // namespace

std::string extract_page_text(QPDFPageObjectHelper page) {
  PageState state;
  state.pdf = page.getObjectHandle().getOwningQPDF();
  if (!state.pdf) return {};
  try {
    std::string content;
    for (auto& stream : page.getPageContents()) {
      // One unreadable stream gives up the page, since operators in the later streams may depend
      // on state set in it.
      if (!state.read(stream, content)) return {};
      // Keeps the last token of one stream from running into the first of the next.
      content.push_back('\n');
    }
    ContentText text(state, page.getAttribute("/Resources", false), 0);
    text.run(content);
  } catch (const std::exception&) {
    // What was placed before the failure is dropped, so a page gives its whole text or none.
    return {};
  }
  return join_placed_chars(state.chars, true);
}

}  // namespace zelt::documents
