#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

// The expression of a catalog's Plural-Forms field ("n%10==1 && n%100!=11 ? 0
// : 1"), read by gettext's own grammar and evaluated with its unsigned long
// arithmetic, so that a translator sees the forms the runtime will pick.

// An expression that gettext would not accept, or one that cannot be evaluated
// for some n. what() says why in a few words ("division by zero for n = 5").
class PluralExpressionError : public std::runtime_error {
 public:
  explicit PluralExpressionError(const std::string& why) : std::runtime_error(why) {}
};

// The deepest nesting of operators and parentheses that Parse accepts: "n" is
// 1 deep, "(n)" and "n+1" are 2 deep. It bounds the recursion of parsing and
// evaluation whatever the header holds.
inline constexpr int kMaxPluralNesting = 100;

class PluralExpression {
 public:
  // Parses `text` as gettext does: decimal numbers, the variable n, the
  // operators ! * / % + - < <= > >= == != && || and ?: with C's precedence, ?:
  // grouping to the right, and parentheses; spaces and tabs between tokens.
  // The expression ends at the end of `text` or at its first ';' or LF, after
  // which nothing is looked at. Throws PluralExpressionError on anything else
  // ("0x1", "=", a name other than n, "a ? b : c : d", an empty expression),
  // on a number too large for unsigned long, and on nesting deeper than
  // kMaxPluralNesting.
  static PluralExpression Parse(std::string_view text);

  // The value for `n`. && and || stop at their left operand when it decides,
  // and ?: evaluates only the chosen branch, so "n ? 5/n : 0" is fine for
  // n = 0. Throws PluralExpressionError on division (or %) by zero and on a
  // result of + - * that does not fit in unsigned long (a wrap-around).
  unsigned long Evaluate(unsigned long n) const;

 private:
  // A token of the expression and the operation of a node alike: the
  // operators are both; kEnd, kQuestion, kColon, kOpen and kClose are tokens
  // only, and kChoice is the node that ? and : make.
  enum class Op : std::uint8_t {
    kEnd,
    kNumber,
    kVariable,
    kNot,
    kMul,
    kDiv,
    kMod,
    kAdd,
    kSub,
    kLess,
    kLessEqual,
    kGreater,
    kGreaterEqual,
    kEqual,
    kNotEqual,
    kAnd,
    kOr,
    kChoice,
    kQuestion,
    kColon,
    kOpen,
    kClose
  };
  struct Node {
    Op op;
    std::int32_t args[3];
    unsigned long number;
  };
  class Parser;

  unsigned long EvaluateNode(std::int32_t node, unsigned long n) const;

  // Nodes refer to their operands by index; the root is the last node.
  std::vector<Node> nodes_;
};
