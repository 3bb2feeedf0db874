/*
 * Turns the text of a plural formula into a flat list of nodes and computes its value for a
 * number. The parser keeps one token of lookahead and appends a node after its operands, so
 * operands have lower indexes and the root is the last node, which is where Evaluate starts.
 * Levels and depths are capped during parsing, so recursion stays bounded in both phases. Bad
 * syntax throws while parsing; arithmetic overflow and division by zero throw only when a value is
 * computed.
 */
#include "2_po_format/plural_expression.h"

#include <climits>

namespace {

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

// A recursive-descent parser, one function per precedence level. Every node
// records how deep it is nested so that no expression can take the parser or
// the evaluator deeper than kMaxPluralNesting.
class PluralExpression::Parser {
 public:
  explicit Parser(std::string_view text) : text_(text) { Advance(); }

  // Good for one call, as it moves the nodes out. A leftover token is an error (n 1), but text
  // behind a ';' or line feed is ignored, since either one reads as the end.
  PluralExpression Run() {
    const Sub root = Choice(1);
    if (token_ != Op::kEnd) Unexpected();
    (void)root;
    return std::move(result_);
  }

 private:
  // A parsed subexpression: its node and its nesting depth.
  struct Sub {
    std::int32_t node;
    // 1 for a number or n; each operator or pair of parentheses adds one.
    int depth;
  };

  // ?: groups to the right, and its middle operand may be any expression.
  Sub Choice(int level) {
    // The level bounds the parser's own recursion. Depth needs its own check in Add, because a
    // chain such as n+n+n deepens the tree in a loop without raising the level.
    Guard(level);
    Sub condition = Binary(0, level);
    if (token_ != Op::kQuestion) return condition;
    Advance();
    const Sub then = Choice(level + 1);
    if (token_ != Op::kColon) Unexpected();
    Advance();
    const Sub otherwise = Choice(level + 1);
    return Add(Op::kChoice, {condition, then, otherwise});
  }

  // The binary levels from || (0) up to * / % (5), each left-associative.
  Sub Binary(int precedence, int level) {
    if (precedence > 5) return Unary(level);
    Sub left = Binary(precedence + 1, level);
    while (IsBinaryOp(precedence)) {
      const Op op = token_;
      Advance();
      // The right operand takes only tighter operators, so one of equal precedence returns to the
      // loop: 9-3-2 becomes (9-3)-2.
      const Sub right = Binary(precedence + 1, level);
      left = Add(op, {left, right});
    }
    return left;
  }

  // True when the current token is a binary operator of `precedence`.
  bool IsBinaryOp(int precedence) const {
    switch (precedence) {
      case 0:
        return token_ == Op::kOr;
      case 1:
        return token_ == Op::kAnd;
      case 2:
        return token_ == Op::kEqual || token_ == Op::kNotEqual;
      case 3:
        return token_ == Op::kLess || token_ == Op::kLessEqual || token_ == Op::kGreater ||
               token_ == Op::kGreaterEqual;
      case 4:
        return token_ == Op::kAdd || token_ == Op::kSub;
      default:
        return token_ == Op::kMul || token_ == Op::kDiv || token_ == Op::kMod;
    }
  }

  Sub Unary(int level) {
    Guard(level);
    if (token_ == Op::kNot) {
      Advance();
      return Add(Op::kNot, {Unary(level + 1)});
    }
    if (token_ == Op::kOpen) {
      Advance();
      Sub inner = Choice(level + 1);
      if (token_ != Op::kClose) Unexpected();
      Advance();
      // Parentheses make no node but still count as nesting: ((n)) has depth 3.
      ++inner.depth;
      Guard(inner.depth);
      return inner;
    }
    if (token_ == Op::kNumber || token_ == Op::kVariable) {
      // Built before Advance, which overwrites token_ and can overwrite number_. For n the copied
      // number is a leftover that evaluation does not read.
      Node node{token_ == Op::kNumber ? Op::kNumber : Op::kVariable, {-1, -1, -1}, number_};
      Advance();
      result_.nodes_.push_back(node);
      return {static_cast<std::int32_t>(result_.nodes_.size() - 1), 1};
    }
    Unexpected();
  }

  Sub Add(Op op, std::initializer_list<Sub> operands) {
    Node node{op, {-1, -1, -1}, 0};
    int depth = 0;
    int i = 0;
    for (const Sub& operand : operands) {
      node.args[i++] = operand.node;
      if (operand.depth > depth) depth = operand.depth;
    }
    // One more than the deepest operand: in n%10==1 the leaves have 1, % has 2 and == has 3.
    Guard(depth + 1);
    result_.nodes_.push_back(node);
    return {static_cast<std::int32_t>(result_.nodes_.size() - 1), depth + 1};
  }

  static void Guard(int depth) {
    if (depth > kMaxPluralNesting)
      throw PluralExpressionError("nesting deeper than " + std::to_string(kMaxPluralNesting));
  }

  [[noreturn]] void Unexpected() const {
    if (token_ == Op::kEnd) throw PluralExpressionError("the expression ends too early");
    throw PluralExpressionError("unexpected " +
                                Quoted(text_.substr(token_start_, pos_ - token_start_)));
  }

  // Reads the next token into token_ (and number_), as gettext's scanner does.
  void Advance() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
    token_start_ = pos_;
    if (pos_ >= text_.size() || text_[pos_] == ';' || text_[pos_] == '\n') {
      token_ = Op::kEnd;
      return;
    }
    const char c = text_[pos_++];
    if (c >= '0' && c <= '9') return ReadNumber(c);
    // At the end of the text this is '\0', which matches no second character, so a final < stays
    // kLess.
    const char next = pos_ < text_.size() ? text_[pos_] : '\0';
    const auto pair = [&](char second, Op both, Op single) {
      if (next == second) {
        ++pos_;
        token_ = both;
      } else {
        token_ = single;
      }
    };
    switch (c) {
      case 'n':
        token_ = Op::kVariable;
        return;
      case '*':
        token_ = Op::kMul;
        return;
      case '/':
        token_ = Op::kDiv;
        return;
      case '%':
        token_ = Op::kMod;
        return;
      case '+':
        token_ = Op::kAdd;
        return;
      case '-':
        token_ = Op::kSub;
        return;
      case '?':
        token_ = Op::kQuestion;
        return;
      case ':':
        token_ = Op::kColon;
        return;
      case '(':
        token_ = Op::kOpen;
        return;
      case ')':
        token_ = Op::kClose;
        return;
      case '<':
        return pair('=', Op::kLessEqual, Op::kLess);
      case '>':
        return pair('=', Op::kGreaterEqual, Op::kGreater);
      case '!':
        return pair('=', Op::kNotEqual, Op::kNot);
      case '=':
      case '&':
      case '|':
        // A single =, & or | is no operator and ends in the error below.
        if (next == (c == '=' ? '=' : c)) {
          ++pos_;
          token_ = c == '=' ? Op::kEqual : c == '&' ? Op::kAnd : Op::kOr;
          return;
        }
        break;
      default:
        break;
    }
    throw PluralExpressionError("unexpected " +
                                Quoted(text_.substr(token_start_, pos_ - token_start_)));
  }

  void ReadNumber(char first) {
    unsigned long value = static_cast<unsigned long>(first - '0');
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') {
      const auto digit = static_cast<unsigned long>(text_[pos_++] - '0');
      // Tested before multiplying so that value cannot wrap. With a 64-bit unsigned long,
      // 1844674407370955161 may take a 5 (the limit is then exactly that value) but not a 6 (the
      // limit is one lower).
      if (value > (ULONG_MAX - digit) / 10)
        throw PluralExpressionError("the number " +
                                    Quoted(text_.substr(token_start_, pos_ - token_start_)) +
                                    "... is too large");
      value = value * 10 + digit;
    }
    number_ = value;
    token_ = Op::kNumber;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t token_start_ = 0;
  Op token_ = Op::kEnd;
  unsigned long number_ = 0;
  PluralExpression result_;
};

PluralExpression PluralExpression::Parse(std::string_view text) { return Parser(text).Run(); }

// Parse leaves at least one node in what it returns, so the last index exists.
unsigned long PluralExpression::Evaluate(unsigned long n) const {
  return EvaluateNode(static_cast<std::int32_t>(nodes_.size()) - 1, n);
}

unsigned long PluralExpression::EvaluateNode(std::int32_t index, unsigned long n) const {
  const Node& node = nodes_[static_cast<std::size_t>(index)];
  // Operands are computed on demand, so &&, || and ?: leave the unneeded side alone: n == 0 ? 0 :
  // 10 / n gives 0 for n = 0 without dividing.
  const auto arg = [&](int i) { return EvaluateNode(node.args[i], n); };
  const auto fault = [&](const char* what) -> unsigned long {
    throw PluralExpressionError(std::string(what) + " for n = " + std::to_string(n));
  };
  switch (node.op) {
    case Op::kNumber:
      return node.number;
    case Op::kVariable:
      return n;
    case Op::kNot:
      return arg(0) == 0;
    case Op::kAnd:
      return arg(0) != 0 && arg(1) != 0;
    case Op::kOr:
      return arg(0) != 0 || arg(1) != 0;
    case Op::kChoice:
      return arg(0) != 0 ? arg(1) : arg(2);
    default:
      break;
  }
  // Only two-operand operators get this far, and they need both values.
  const unsigned long a = arg(0);
  const unsigned long b = arg(1);
  unsigned long r = 0;
  switch (node.op) {
    case Op::kMul:
      return __builtin_mul_overflow(a, b, &r) ? fault("overflow") : r;
    case Op::kAdd:
      return __builtin_add_overflow(a, b, &r) ? fault("overflow") : r;
    case Op::kSub:
      // Going below zero counts as overflow: n - 1 throws for n = 0 and does not wrap to a huge
      // number.
      return __builtin_sub_overflow(a, b, &r) ? fault("overflow") : r;
    case Op::kDiv:
      return b == 0 ? fault("division by zero") : a / b;
    case Op::kMod:
      return b == 0 ? fault("division by zero") : a % b;
    case Op::kLess:
      return a < b;
    case Op::kLessEqual:
      return a <= b;
    case Op::kGreater:
      return a > b;
    case Op::kGreaterEqual:
      return a >= b;
    case Op::kEqual:
      return a == b;
    case Op::kNotEqual:
      return a != b;
    default:
      return 0;
  }
}
