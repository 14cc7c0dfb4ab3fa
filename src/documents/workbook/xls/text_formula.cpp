#include "documents/workbook/xls/text_formula.h"

#include <vector>

#include "documents/workbook/xls/biff_records.h"

namespace zelt::documents {

namespace {

// The formula tokens worked out here (BIFF8 "Ptg" codes).
constexpr unsigned char kConcat = 0x08;
constexpr unsigned char kParen = 0x15;
constexpr unsigned char kString = 0x17;
constexpr unsigned char kAttribute = 0x19;
constexpr unsigned char kBoolean = 0x1D;
constexpr unsigned char kInteger = 0x1E;
constexpr unsigned char kNumber = 0x1F;
// A cell reference in each of its three classes (reference, value, array).
bool is_cell_reference(unsigned char token) { return token == 0x24 || token == 0x44 || token == 0x64; }
// Attributes that change no value: a volatile mark, spaces.
constexpr unsigned char kAttributeVolatile = 0x01;
constexpr unsigned char kAttributeSpace = 0x40;

struct Token {
  unsigned char code = 0;
  std::string_view operand;
};

// A string token's text: its length, whether it is 16-bit, its characters.
std::optional<std::string> token_string(std::string_view operand) {
  const std::size_t count = static_cast<unsigned char>(operand[0]);
  const bool wide = (static_cast<unsigned char>(operand[1]) & 0x01) != 0;
  std::string out;
  for (std::size_t i = 0; i < count; ++i) {
    if (!wide) {
      const auto c = static_cast<unsigned char>(operand[2 + i]);
      if (c < 0x80) {
        out.push_back(static_cast<char>(c));
      } else {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
      }
      continue;
    }
    const std::uint16_t u = read_u16(operand, 2 + 2 * i);
    if (u >= 0xD800 && u < 0xE000) return std::nullopt;  // no surrogate pairs in a formula's short text
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

// The tokens in order; none when one is outside the few worked out or runs
// past the end.
std::optional<std::vector<Token>> parse(std::string_view tokens) {
  std::vector<Token> out;
  std::size_t at = 0;
  while (at < tokens.size()) {
    const auto code = static_cast<unsigned char>(tokens[at++]);
    std::size_t size = 0;
    if (code == kConcat || code == kParen) {
      size = 0;
    } else if (code == kString) {
      if (at + 2 > tokens.size()) return std::nullopt;
      const std::size_t count = static_cast<unsigned char>(tokens[at]);
      size = 2 + count * ((static_cast<unsigned char>(tokens[at + 1]) & 0x01) ? 2 : 1);
    } else if (code == kAttribute) {
      if (at >= tokens.size()) return std::nullopt;
      const auto kind = static_cast<unsigned char>(tokens[at]);
      if (kind != kAttributeVolatile && kind != kAttributeSpace) return std::nullopt;
      size = 3;
    } else if (code == kBoolean) {
      size = 1;
    } else if (code == kInteger) {
      size = 2;
    } else if (code == kNumber) {
      size = 8;
    } else if (is_cell_reference(code)) {
      size = 4;
    } else {
      return std::nullopt;
    }
    if (size > tokens.size() - at) return std::nullopt;
    out.push_back(Token{code, tokens.substr(at, size)});
    at += size;
  }
  return out;
}

// How a value reads inside a text: as its cell shows it, booleans as a
// spreadsheet writes them.
std::string joined_text(const CellValue& value) {
  if (const auto* b = std::get_if<bool>(&value)) return *b ? "TRUE" : "FALSE";
  return cell_display_text(value);
}

}  // namespace

std::optional<TextFormula> text_formula(std::string_view tokens) {
  const auto parsed = parse(tokens);
  if (!parsed || parsed->empty()) return std::nullopt;
  std::size_t last = parsed->size();
  while (last > 0 && ((*parsed)[last - 1].code == kParen || (*parsed)[last - 1].code == kAttribute)) --last;
  if (last == 0) return std::nullopt;
  const unsigned char result = (*parsed)[last - 1].code;
  if (result != kConcat && !(result == kString && last == 1)) return std::nullopt;
  return TextFormula{tokens};
}

std::optional<CellValue> work_out(const TextFormula& formula,
                                  const std::function<std::optional<CellValue>(CellPosition)>& cell) {
  const auto parsed = parse(formula.tokens);
  if (!parsed) return std::nullopt;
  std::vector<CellValue> stack;
  for (const auto& token : *parsed) {
    switch (token.code) {
      case kParen:
      case kAttribute: break;
      case kString: {
        auto text = token_string(token.operand);
        if (!text) return std::nullopt;
        stack.emplace_back(CellText{std::move(*text)});
        break;
      }
      case kBoolean: stack.emplace_back(token.operand[0] != 0); break;
      case kInteger: stack.emplace_back(static_cast<std::int64_t>(read_u16(token.operand, 0))); break;
      case kNumber: stack.emplace_back(read_f64(token.operand, 0)); break;
      case kConcat: {
        if (stack.size() < 2) return std::nullopt;
        CellValue right = std::move(stack.back());
        stack.pop_back();
        CellValue& left = stack.back();
        // The first error among the operands is the result.
        if (std::holds_alternative<CellError>(left)) break;
        if (std::holds_alternative<CellError>(right)) {
          left = std::move(right);
          break;
        }
        left = CellText{joined_text(left) + joined_text(right)};
        break;
      }
      default: {
        // A cell: its row, then its column in the low 14 bits.
        const CellPosition at{read_u16(token.operand, 0), static_cast<std::uint64_t>(read_u16(token.operand, 2) & 0x3FFF)};
        auto value = cell(at);
        if (!value) return std::nullopt;
        stack.push_back(std::move(*value));
        break;
      }
    }
  }
  if (stack.size() != 1) return std::nullopt;
  if (!std::holds_alternative<CellError>(stack.back())) return CellValue{CellText{joined_text(stack.back())}};
  return std::move(stack.back());
}

}  // namespace zelt::documents
