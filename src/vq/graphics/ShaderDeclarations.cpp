// A small scanner over top-level statements: only declarations at brace depth 0 matter;
// function bodies, structs and everything nested are skipped.
#include "vq/graphics/ShaderDeclarations.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

namespace vq::graphics {
namespace {

bool IsIdentStart(char _c) { return std::isalpha(static_cast<unsigned char>(_c)) || _c == '_'; }
bool IsIdentChar(char _c) { return std::isalnum(static_cast<unsigned char>(_c)) || _c == '_'; }
bool IsDigit(char _c) { return std::isdigit(static_cast<unsigned char>(_c)) != 0; }

// The declared name: the last identifier of the declarator, before any array size or
// `: register(...)` / semantic annotation.
std::string DeclaredName(const std::string& _left) {
  std::string text = _left;
  int depth = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(' || text[i] == '[') ++depth;
    if (text[i] == ')' || text[i] == ']') --depth;
    if (depth == 0 && text[i] == ':') {
      text.resize(i);
      break;
    }
  }
  std::string name;
  depth = 0;
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '[') ++depth;
    if (text[i] == ']') --depth;
    if (depth == 0 && IsIdentStart(text[i])) {
      size_t end = i;
      while (end < text.size() && IsIdentChar(text[end])) ++end;
      name = text.substr(i, end - i);
      i = end;
      continue;
    }
    ++i;
  }
  return name;
}

// float, float4, half3x3, int2, ...: a constructor only groups its literals.
bool IsTypeName(const std::string& _word) {
  static const char* const scalars[] = {"float", "half", "double", "int", "uint", "bool", "dword"};
  for (const char* scalar : scalars) {
    const size_t length = std::strlen(scalar);
    if (_word.compare(0, length, scalar) != 0) continue;
    const std::string shape = _word.substr(length);
    if (shape.empty()) return true;
    if (shape.size() == 1 && shape[0] >= '1' && shape[0] <= '4') return true;
    if (shape.size() == 3 && shape[0] >= '1' && shape[0] <= '4' && shape[1] == 'x' &&
        shape[2] >= '1' && shape[2] <= '4') {
      return true;
    }
  }
  return false;
}

// False when the initialiser is not a plain list of literals.
bool ReadNumbers(const std::string& _text, std::vector<float>& _values) {
  bool negative = false;
  // A sign only starts a value (after `{`, `(`, `,` or at the start); elsewhere it is
  // arithmetic, which is not evaluated.
  bool signAllowed = true;
  for (size_t i = 0; i < _text.size();) {
    const char c = _text[i];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++i;
      continue;
    }
    if (c == '{' || c == '}' || c == '(' || c == ')' || c == ',') {
      if (negative) return false;
      signAllowed = c == '{' || c == '(' || c == ',';
      ++i;
      continue;
    }
    if (c == '-' || c == '+') {
      if (!signAllowed) return false;
      negative = c == '-';
      signAllowed = false;
      ++i;
      continue;
    }
    signAllowed = false;
    if (IsDigit(c) || (c == '.' && i + 1 < _text.size() && IsDigit(_text[i + 1]))) {
      const char* begin = _text.c_str() + i;
      char* end = nullptr;
      const float value = std::strtof(begin, &end);
      i += static_cast<size_t>(end - begin);
      // HLSL literal suffixes: 1.0f, 2h, 3u, 4l.
      while (i < _text.size() && std::strchr("fFhHuUlL", _text[i]) && _text[i] != '\0') ++i;
      if (i < _text.size() && IsIdentChar(_text[i])) return false;
      _values.push_back(negative ? -value : value);
      negative = false;
      continue;
    }
    if (IsIdentStart(c)) {
      size_t end = i;
      while (end < _text.size() && IsIdentChar(_text[end])) ++end;
      const std::string word = _text.substr(i, end - i);
      size_t next = end;
      while (next < _text.size() && std::isspace(static_cast<unsigned char>(_text[next]))) ++next;
      if (word == "true" || word == "false") {
        _values.push_back(negative ? (word == "true" ? -1.0f : 0.0f) : (word == "true" ? 1.0f : 0.0f));
        negative = false;
      } else if (next >= _text.size() || _text[next] != '(' || !IsTypeName(word)) {
        return false;  // another constant or a function: not evaluated here
      }
      i = end;
      continue;
    }
    return false;
  }
  return !negative;
}

// `register(cN)` in the declarator's annotations; -1 without one.
int DeclaredRegister(const std::string& _left) {
  const size_t colon = _left.find(':');
  if (colon == std::string::npos) return -1;
  const size_t word = _left.find("register", colon);
  if (word == std::string::npos) return -1;
  size_t i = _left.find('(', word);
  if (i == std::string::npos) return -1;
  ++i;
  while (i < _left.size() && std::isspace(static_cast<unsigned char>(_left[i]))) ++i;
  if (i >= _left.size() || (_left[i] != 'c' && _left[i] != 'C')) return -1;
  ++i;
  if (i >= _left.size() || !IsDigit(_left[i])) return -1;
  const long reg = std::strtol(_left.c_str() + i, nullptr, 10);
  return reg >= 0 && reg < 100000 ? static_cast<int>(reg) : -1;
}

void ReadStatement(const std::string& _statement, std::map<std::string, GlobalDeclaration>& _out) {
  int depth = 0;
  size_t equals = std::string::npos;
  for (size_t i = 0; i < _statement.size(); ++i) {
    const char c = _statement[i];
    if (c == '(' || c == '[' || c == '{') ++depth;
    if (c == ')' || c == ']' || c == '}') --depth;
    if (depth == 0 && c == '=') {
      equals = i;
      break;
    }
  }
  const std::string left = _statement.substr(0, equals);
  const std::string name = DeclaredName(left);
  if (name.empty()) return;
  GlobalDeclaration& declaration = _out[name];
  declaration = GlobalDeclaration();
  declaration.Register = DeclaredRegister(left);
  if (equals == std::string::npos) return;
  declaration.HasInitialiser = true;
  declaration.Evaluated = ReadNumbers(_statement.substr(equals + 1), declaration.Values);
}

}  // namespace

std::map<std::string, GlobalDeclaration> ReadGlobalDeclarations(const std::string& _source) {
  std::map<std::string, GlobalDeclaration> result;
  std::string statement;
  int depth = 0;
  bool initialiser = false;
  bool lineStart = true;
  for (size_t i = 0; i < _source.size(); ++i) {
    const char c = _source[i];
    // Directives the preprocessor leaves (#line, #pragma) are not declarations.
    if (lineStart && c == '#') {
      while (i < _source.size() && _source[i] != '\n') ++i;
      continue;
    }
    lineStart = c == '\n' || (lineStart && std::isspace(static_cast<unsigned char>(c)));
    if (c == '{') ++depth;
    if (c == '}') {
      if (--depth < 0) depth = 0;
      // A body closing at the top level ends its statement unless it was an initialiser.
      if (depth == 0 && !initialiser) {
        statement.clear();
        continue;
      }
    }
    if (depth == 0 && c == '=') initialiser = true;
    if (depth == 0 && c == ';') {
      ReadStatement(statement, result);
      statement.clear();
      initialiser = false;
      continue;
    }
    statement += c;
  }
  return result;
}

}  // namespace vq::graphics
