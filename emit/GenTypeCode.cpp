#include "emit/GenTypeCode.h"

#include <string>

#include "base/Internal.h"

namespace GenTypeCode {
namespace {

// The generated module spells procedure types and object methods as the
// model does, with their full signatures: "PROCEDURE" alone, or bare method
// names, would not compile where an anonymous one occurs in a signature.
constexpr Type::TextStyle kCode{"GenTypeCode.ToText", Type::SignatureText, Type::MethodsText};

// Every formal follows "self: T", so each one, the first too, starts with "; ".
void Formals(PrettyPrinter::T& pp, const std::vector<Type::Formal*>& formals,
             std::string_view suffix, const std::vector<std::string>* prefixes) {
  if (prefixes != nullptr && prefixes->size() != formals.size()) {
    Internal::Fail("ProcHeader got a prefix list that does not fit the formals");
  }
  for (std::size_t i = 0; i < formals.size(); ++i) {
    const Type::Formal* f = formals[i];
    pp.Put("; ");
    pp.ListBreak(0, true);
    if (prefixes != nullptr) pp.PutText((*prefixes)[i]);
    pp.Put(Type::ModeText(f->mode), Atom::ToText(f->name), suffix, ": ",
           PrettyPrinter::Multiline{CodeText(f->type)});
  }
}

void Raises(PrettyPrinter::T& pp, const std::optional<std::vector<Type::Exception*>>& raises) {
  pp.Break(0, 1, true);
  if (!raises) {
    pp.Put(" RAISES ANY");
    return;
  }
  pp.Put(" RAISES {");
  for (std::size_t i = 0; i < raises->size(); ++i) {
    if (i > 0) {
      pp.Put(", ");
      pp.Break(0, 1, true);
    }
    pp.Put(Type::QidToText((*raises)[i]->qid));
  }
  pp.Put("}");
}

}  // namespace

std::string ToText(const Type::T* t, bool byName) {
  return Type::ToText(t, byName, kCode);
}

namespace {

// Out of line, so that the look-up above it stays small enough to inline.
[[gnu::noinline]] std::string_view MakeCodeText(const Type::T* t) {
  return Type::Memo(t).codeText.emplace(GenTypeCode::ToText(t, true));
}

}  // namespace

std::string_view CodeText(const Type::T* t) {
  if (t == nullptr) return {};
  // A predefined type is written by its name.
  if (Type::Predefined(t)) return Atom::ToText(t->name->item);
  if (!t->codeText) return MakeCodeText(t);
  return *t->codeText;
}

// The inner block holds the formal list, the outer one the result and raises
// parts; both indent continuation lines 4 columns right of "PROCEDURE".
void ProcHeader(PrettyPrinter::T& pp, std::string_view name, const Type::Signature& sig,
                std::string_view suffix, const std::vector<std::string>* prefixes) {
  pp.BeginBlock(4);
  pp.BeginBlock(4);
  pp.Put("PROCEDURE ", name, "(");
  pp.ListBreak(0, true);
  pp.Put("self: T");
  Formals(pp, sig.formals, suffix, prefixes);
  pp.Put(")");
  pp.EndBlock();
  if (sig.result != nullptr) {
    pp.Break(0, 1, true);
    // Only a type spelled out may end in a signature and want parentheses.
    if (sig.result->name != nullptr)
      pp.Put(": ", PrettyPrinter::Multiline{CodeText(sig.result)});
    else
      pp.Put(": ", PrettyPrinter::Multiline{Type::ResultText(sig.result, kCode)});
  }
  Raises(pp, sig.raises);
  pp.EndBlock();
}

}  // namespace GenTypeCode
