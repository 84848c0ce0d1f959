#include "hosts/parameters/ActionFile.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

#include <nlohmann/json.hpp>

#include "hosts/engine/QuotedExcerpt.h"
#include "hosts/engine/RegularFile.h"

namespace corvantix::hosts {

namespace {

using nlohmann::json;

struct TypeName {
  PiKey type;
  const char* name;
};
constexpr TypeName kTypeNames[] = {
    {kPiTypeInteger, "integer"},
    {kPiTypeFloat, "float"},
    {kPiTypeBoolean, "boolean"},
    {kPiTypeEnumerated, "enumerated"},
};

std::string typeName(PiKey type) {
  for (const TypeName& known : kTypeNames)
    if (known.type == type) return known.name;
  return keyText(type);
}

// JSON text for one string, escaped as JSON writers do.
std::string jsonString(const std::string& text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c));
          out += escaped;
        } else {
          out += c;
        }
    }
  }
  return out + "\"";
}

// The shortest digits that read back as the same double, laid out as JSON writers commonly
// do: plain decimals from 1e-4 to below 1e15 (with ".0" on whole numbers), exponents beyond.
std::string floatText(double value) {
  if (!std::isfinite(value)) return "null";
  char scientific[40];
  const auto written = std::to_chars(scientific, scientific + sizeof scientific, value, std::chars_format::scientific);
  const std::string text(scientific, written.ptr);  // "-1.2345e+09"
  const bool negative = text[0] == '-';
  const size_t e = text.find('e');
  std::string digits = text.substr(negative ? 1 : 0, e - (negative ? 1 : 0));
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
  const int count = int(digits.size());
  const int point = std::stoi(text.substr(e + 1)) + 1;  // digits before the decimal point
  std::string out = negative ? "-" : "";
  if (count <= point && point <= 15) return out + digits + std::string(size_t(point - count), '0') + ".0";
  if (0 < point && point <= 15) return out + digits.substr(0, size_t(point)) + "." + digits.substr(size_t(point));
  if (-4 < point && point <= 0) return out + "0." + std::string(size_t(-point), '0') + digits;
  char exponent[16];
  std::snprintf(exponent, sizeof exponent, "e%+03d", point - 1);
  return out + digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "") + exponent;
}

std::string valueText(const DescriptorValue& value) {
  switch (value.type) {
    case kPiTypeInteger: return std::to_string(value.integer);
    case kPiTypeFloat: return floatText(value.number);
    case kPiTypeBoolean: return value.integer != 0 ? "true" : "false";
    case kPiTypeEnumerated: return jsonString(keyText(value.enumValue));
  }
  return "null";
}

// How far the parser has read, and the lines it has passed on the way.
struct ReadSoFar {
  const char* furthest = nullptr;
  int newlines = 0;
};

// Hands the parser the text and remembers how far it has read, so that what the parser
// reports can be placed on a line without counting the lines again.
class TrackingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator() = default;
  TrackingIterator(const char* at, ReadSoFar* read) : at_(at), read_(read) {}
  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    if (++at_ > read_->furthest) {
      read_->furthest = at_;
      if (at_[-1] == '\n') ++read_->newlines;
    }
    return *this;
  }
  TrackingIterator operator++(int) {
    TrackingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const TrackingIterator& other) const { return at_ == other.at_; }

 private:
  const char* at_ = nullptr;
  ReadSoFar* read_ = nullptr;
};

// Thousands of times what the filter's parameters take.
constexpr uint64_t kActionFileLimit = uint64_t(8) << 20;

// Deeper than any action file needs; the limit keeps a hostile one from costing time and memory.
constexpr size_t kMaxNesting = 32;

int lineAt(const std::string& text, size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." gives
// "syntax error ...".
std::string parseProblem(const json::exception& failure) {
  const std::string what = failure.what();
  const size_t column = what.find("parse error");
  const size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
  std::string problem = colon == std::string::npos ? what : what.substr(colon + 2);
  // The token it quotes may be a whole unterminated string.
  const std::string lastRead = "; last read: '";
  const size_t token = problem.find(lastRead);
  if (token == std::string::npos) return problem;
  const size_t start = token + lastRead.size(), end = problem.rfind('\'');
  return problem.substr(0, start) + excerpt(problem.substr(start, end > start ? end - start : std::string::npos)) +
         (end > start ? problem.substr(end) : "");
}

// ---- reading ----
//
// A parsed JSON value frees its members through a vector it allocates, and a destructor cannot
// report that failing: destroying one when memory runs out ends the program. So the reader
// builds no JSON values. It parses event by event and keeps only what the checks need.

// One value as the checks see it: its kind, its compact JSON text, and a string's contents.
struct SeenValue {
  json::value_t kind = json::value_t::discarded;  // discarded: not in the file
  std::string text;                               // as JSON
  std::string contents;                           // strings only
};

struct SeenParameter {
  bool object = false;
  int line = 1;  // of its first character
  SeenValue key, type, value;
};

struct SeenAction {
  json::value_t kind = json::value_t::discarded;
  std::map<std::string, int> topKeys;  // line of each member of the top object
  SeenValue event, parameters;         // parameters: its kind only
  std::vector<SeenParameter> entries;  // of "parameters", when it is a list
};

bool isNumberInteger(json::value_t kind) {
  return kind == json::value_t::number_integer || kind == json::value_t::number_unsigned;
}

// Enumerations are given as text (a name or a code); every other type as its JSON literal.
bool fitsType(const SeenValue& value, PiKey type) {
  switch (type) {
    case kPiTypeInteger: return isNumberInteger(value.kind);
    case kPiTypeFloat: return isNumberInteger(value.kind) || value.kind == json::value_t::number_float;
    case kPiTypeBoolean: return value.kind == json::value_t::boolean;
    case kPiTypeEnumerated: return value.kind == json::value_t::string;
  }
  return false;
}

// Parser events in, SeenAction out. Depth counts the containers open around the next value:
// 0 the document, 1 the members of the top object, 2 the entries of "parameters", 3 their
// members. A value the checks name in a message is also written out as compact JSON.
class ActionEvents {
 public:
  explicit ActionEvents(const std::string& text) : text_(text) { read_.furthest = text.data(); }

  // Reads the whole text into `seen`; false, with errorLine and problem, when it is not JSON.
  bool parse() {
    const TrackingIterator first(text_.data(), &read_), last(text_.data() + text_.size(), &read_);
    return json::sax_parse(first, last, this);
  }

  bool null() { return scalar(json::value_t::null, "null"); }
  bool boolean(bool value) { return scalar(json::value_t::boolean, value ? "true" : "false"); }
  bool number_integer(json::number_integer_t value) {
    return scalar(json::value_t::number_integer, std::to_string(value));
  }
  bool number_unsigned(json::number_unsigned_t value) {
    return scalar(json::value_t::number_unsigned, std::to_string(value));
  }
  bool number_float(json::number_float_t value, const json::string_t&) {
    return scalar(json::value_t::number_float, floatText(value));
  }
  bool string(json::string_t& value) { return scalar(json::value_t::string, jsonString(value), &value); }
  bool binary(json::binary_t&) { return scalar(json::value_t::binary, "null"); }  // text holds none

  bool start_object(std::size_t) { return open(json::value_t::object, "{"); }
  bool start_array(std::size_t) { return open(json::value_t::array, "["); }
  bool end_object() { return close("}"); }
  bool end_array() { return close("]"); }

  bool key(json::string_t& name) {
    const int depth = int(open_.size());
    if (depth == 1) {
      topKey_ = name;
      seen.topKeys.emplace(name, currentLine());
    } else if (depth == 3) {
      memberKey_ = name;
    }
    if (capture_ && depth > captureDepth_) {
      separate();
      capture_->text += jsonString(name) + ":";
      afterKey_ = true;
    }
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const json::exception& failure) {
    if (failure.id == 406) {  // a number beyond every JSON number type
      errorLine = currentLine();
      problem = "a number too large for any number type";
    } else {
      errorLine = lineAt(text_, position == 0 ? 0 : position - 1);
      problem = parseProblem(failure);
    }
    return false;
  }

  SeenAction seen;
  int errorLine = 1;
  std::string problem;

 private:
  // The reader may have looked one character past the token (after a number).
  int currentLine() const {
    const bool pastNewline = read_.furthest > text_.data() && read_.furthest[-1] == '\n';
    return 1 + read_.newlines - (pastNewline ? 1 : 0);
  }

  bool within(int depth, json::value_t kind) const { return int(open_.size()) > depth && open_[depth] == kind; }
  bool inParameters() const {
    return within(0, json::value_t::object) && within(1, json::value_t::array) && topKey_ == "parameters";
  }

  // The value that starts now, if the checks keep it.
  SeenValue* keeperOfNext(json::value_t kind) {
    const int depth = int(open_.size());
    if (depth == 0) {
      seen.kind = kind;
    } else if (depth == 1 && within(0, json::value_t::object)) {
      if (topKey_ == "event") return &seen.event;
      if (topKey_ == "parameters") {
        seen.parameters.kind = kind;
        seen.entries.clear();
      }
    } else if (depth == 2 && inParameters()) {
      seen.entries.push_back({kind == json::value_t::object, currentLine(), {}, {}, {}});
    } else if (depth == 3 && inParameters() && within(2, json::value_t::object)) {
      SeenParameter& entry = seen.entries.back();
      if (memberKey_ == "key") return &entry.key;
      if (memberKey_ == "type") return &entry.type;
      if (memberKey_ == "value") return &entry.value;
    }
    return nullptr;
  }

  // A comma between the values of a container being written out, none after a key.
  void separate() {
    if (afterKey_)
      afterKey_ = false;
    else if (!firstInCapture_.back())
      capture_->text += ",";
    firstInCapture_.back() = false;
  }

  void begin(json::value_t kind, const std::string& text) {
    if (capture_) {
      separate();
      capture_->text += text;
    } else if (SeenValue* keeper = keeperOfNext(kind)) {
      *keeper = SeenValue{kind, text, {}};
      capture_ = keeper;
      captureDepth_ = int(open_.size());
      firstInCapture_.clear();
    }
  }

  bool scalar(json::value_t kind, const std::string& text, const std::string* contents = nullptr) {
    SeenValue* const before = capture_;
    begin(kind, text);
    if (capture_ && !before) {  // a kept scalar is whole at once
      if (contents) capture_->contents = *contents;
      capture_ = nullptr;
    }
    return true;
  }

  bool open(json::value_t kind, const char* bracket) {
    if (open_.size() == kMaxNesting) {
      errorLine = currentLine();
      problem = "nested deeper than " + std::to_string(kMaxNesting) + " levels";
      return false;
    }
    begin(kind, bracket);
    open_.push_back(kind);
    if (capture_) firstInCapture_.push_back(true);
    return true;
  }

  bool close(const char* bracket) {
    open_.pop_back();
    if (capture_) {
      capture_->text += bracket;
      firstInCapture_.pop_back();
      if (int(open_.size()) == captureDepth_) capture_ = nullptr;
    }
    return true;
  }

  const std::string& text_;
  ReadSoFar read_;
  std::vector<json::value_t> open_;
  std::string topKey_, memberKey_;
  SeenValue* capture_ = nullptr;  // the kept value being written out
  int captureDepth_ = 0;
  std::vector<bool> firstInCapture_;
  bool afterKey_ = false;
};

bool isString(const SeenValue& value) { return value.kind == json::value_t::string; }
bool isPresent(const SeenValue& value) { return value.kind != json::value_t::discarded; }

// One parameter object into the descriptor; false and a message without the place.
bool readParameter(const SeenParameter& entry, const ParameterCatalog& catalog, Descriptor& descriptor,
                   std::string& error) {
  if (!entry.object) {
    error = "a parameter is an object with \"key\", \"type\" and \"value\"";
    return false;
  }
  if (!isString(entry.key)) {
    error = "the parameter has no \"key\" text";
    return false;
  }
  const std::string& key = entry.key.contents;
  const CatalogParameter* parameter = findParameter(catalog, key);
  if (!parameter || key.size() != 4) {
    error = "the filter has no parameter with the key \"" + excerpt(key) + "\"";
    return false;
  }
  const std::string expectedType = typeName(parameter->valueType);
  if (!isString(entry.type) || entry.type.contents != expectedType) {
    error = describeParameter(*parameter) + " has the type \"" + expectedType + "\"";
    if (isPresent(entry.type)) error += ", not " + excerpt(entry.type.text);
    return false;
  }
  const SeenValue& value = entry.value;
  if (!isPresent(value)) {
    error = describeParameter(*parameter) + " has no \"value\"";
    return false;
  }
  if (!fitsType(value, parameter->valueType)) {
    error = excerpt(value.text) + " is not a value of " + describeParameter(*parameter) + ": it takes " +
            (parameter->valueType == kPiTypeEnumerated ? "a text" : "a JSON " + expectedType);
    return false;
  }
  DescriptorValue parsed;
  if (!parseParameterValue(*parameter, isString(value) ? value.contents : value.text, parsed, error)) return false;
  putDescriptorValue(descriptor, parsed);
  return true;
}

}  // namespace

std::string actionFileText(const ParameterCatalog& catalog, const Descriptor& recorded) {
  std::string text = "{\n  \"event\": " + jsonString(keyText(catalog.eventId)) + ",\n  \"parameters\": [";
  const char* separator = "\n";
  for (const DescriptorValue& value : recorded) {
    text += separator;
    separator = ",\n";
    text += "    {\n      \"key\": " + jsonString(keyText(value.key));
    if (const CatalogParameter* parameter = parameterWithKey(catalog, value.key))
      text += ",\n      \"name\": " + jsonString(parameter->name);
    text += ",\n      \"type\": " + jsonString(typeName(value.type)) + ",\n      \"value\": " + valueText(value) +
            "\n    }";
  }
  text += recorded.empty() ? "]\n}\n" : "\n  ]\n}\n";
  return text;
}

ActionReadResult readActionFile(const std::string& path, const ParameterCatalog& catalog, Descriptor& descriptor,
                                std::string& error) {
  std::vector<uint8_t> bytes;
  if (!readRegularFile(path, kActionFileLimit, "the action file", bytes, error)) return ActionReadResult::unreadable;
  return readActionText(std::string(bytes.begin(), bytes.end()), path, catalog, descriptor, error)
             ? ActionReadResult::read
             : ActionReadResult::malformed;
}

bool readActionText(const std::string& text, const std::string& origin, const ParameterCatalog& catalog,
                    Descriptor& descriptor, std::string& error) {
  const auto malformed = [&](int at, const std::string& message) {
    error = origin + ":" + std::to_string(at) + ": " + message;
    return false;
  };
  ActionEvents events(text);
  if (!events.parse()) return malformed(events.errorLine, "not valid JSON: " + events.problem);
  const SeenAction& seen = events.seen;
  const auto lineOf = [&](const std::string& key) {
    const auto found = seen.topKeys.find(key);
    return found == seen.topKeys.end() ? 1 : found->second;
  };

  const std::string event = keyText(catalog.eventId);
  if (seen.kind != json::value_t::object || !seen.topKeys.count("event") || !seen.topKeys.count("parameters"))
    return malformed(1, "an action file is a JSON object with \"event\" and \"parameters\"");
  if (!isString(seen.event) || seen.event.contents != event)
    return malformed(lineOf("event"),
                     "the action is for the event " + excerpt(seen.event.text) + ", not \"" + event + "\"");
  if (seen.parameters.kind != json::value_t::array)
    return malformed(lineOf("parameters"), "\"parameters\" is not a list");

  Descriptor read = descriptor;
  std::string problem;
  for (const SeenParameter& entry : seen.entries)
    if (!readParameter(entry, catalog, read, problem)) return malformed(entry.line, problem);
  descriptor = read;
  return true;
}

}  // namespace corvantix::hosts
