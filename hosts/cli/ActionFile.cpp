/*
 * Turns a recorded descriptor into JSON text and reads such a file back into a descriptor. Reading
 * parses the text while noting the line of each top-level key and each parameter, then checks the
 * event, and then checks every parameter against the filter's catalog. The noted lines let a
 * message point at the offending place as path:line. The caller's descriptor changes only when the
 * whole file is accepted.
 */
#include "hosts/cli/ActionFile.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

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

// A type outside the table is given by its code, so files and messages still name it.
std::string typeName(PiKey type) {
  for (const TypeName& known : kTypeNames)
    if (known.type == type) return known.name;
  return keyText(type);
}

json valueOf(const DescriptorValue& value) {
  switch (value.type) {
    case kPiTypeInteger: return value.integer;
    case kPiTypeFloat: return value.number;
    case kPiTypeBoolean: return value.integer != 0;
    case kPiTypeEnumerated: return keyText(value.enumValue);
  }
  // A type without a literal becomes null, which fitsType accepts for no type, so such an entry
  // does not read back.
  return nullptr;
}

// Hands the parser the text and remembers how far it has read, so that what the parser
// reports can be placed on a line.
class TrackingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  TrackingIterator() = default;
  // Copies share the furthest pointer, so progress is visible outside even though the parser works
  // on its own copy. The variable it points at must outlive them.
  TrackingIterator(const char* at, const char** furthest) : at_(at), furthest_(furthest) {}
  reference operator*() const { return *at_; }
  TrackingIterator& operator++() {
    // The mark moves forward only; a copy that trails behind does not pull it back.
    if (++at_ > *furthest_) *furthest_ = at_;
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
  const char** furthest_ = nullptr;
};

// Line numbers of the parts of the document that errors point at.
struct SourceLines {
  std::map<std::string, int> topKeys;
  std::vector<int> parameters;  // the line where each element of "parameters" starts
};

int lineAt(const std::string& text, size_t offset) {
  offset = std::min(offset, text.size());
  return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(offset), '\n'));
}

// "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error ..." gives
// "syntax error ...".
std::string parseProblem(const json::parse_error& failure) {
  // The search starts at "parse error" with a space, which the bracketed prefix with its
  // underscore does not match; the next ": " then ends the position. Without a colon the whole
  // text is returned.
  const std::string what = failure.what();
  const size_t column = what.find("parse error");
  const size_t colon = what.find(": ", column == std::string::npos ? 0 : column);
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

// Fills document and lines on success, errorLine and problem on failure. The parser is given
// iterators instead of the string so that the callback can see how far it has read.
bool parseWithLines(const std::string& text, json& document, SourceLines& lines, int& errorLine, std::string& problem) {
  const char* furthest = text.data();
  const TrackingIterator first(text.data(), &furthest), last(text.data() + text.size(), &furthest);
  std::string topKey;
  // Depth counts the open containers: keys of the outermost object arrive at 1 and the elements of
  // its lists at 2. Anything inside a parameter object is deeper, so each element adds one line.
  // For "12" followed by a newline the parser has read three characters; offset 2 is that newline,
  // which is not counted, so the number keeps its own line.
  const json::parser_callback_t note = [&](int depth, json::parse_event_t event, json& parsed) {
    // The reader may have looked one character past the token (after a number).
    const int line = lineAt(text, size_t(std::max<std::ptrdiff_t>(furthest - text.data() - 1, 0)));
    const bool startsElement = event == json::parse_event_t::object_start ||
                               event == json::parse_event_t::array_start || event == json::parse_event_t::value;
    if (event == json::parse_event_t::key && depth == 1) {
      topKey = parsed.get<std::string>();
      lines.topKeys.emplace(topKey, line);
    } else if (startsElement && depth == 2 && topKey == "parameters") {
      lines.parameters.push_back(line);
    }
    // True keeps the parsed part; false would drop it from the document.
    return true;
  };
  try {
    document = json::parse(first, last, note);
    return true;
  } catch (const json::parse_error& failure) {
    // The parser's byte position counts from 1, the text offset from 0.
    errorLine = lineAt(text, failure.byte == 0 ? 0 : failure.byte - 1);
    problem = parseProblem(failure);
    return false;
  } catch (const json::out_of_range&) {
    // The one such error of parsing: a number beyond every JSON number type (406).
    errorLine = lineAt(text, size_t(std::max<std::ptrdiff_t>(furthest - text.data() - 1, 0)));
    problem = "a number too large for any number type";
    return false;
  }
}

// Enumerations are given as text (a name or a code); every other type as its JSON literal.
bool fitsType(const json& value, PiKey type) {
  switch (type) {
    case kPiTypeInteger: return value.is_number_integer();
    // A whole number such as 3 fits a float, but 3.0 does not fit an integer.
    case kPiTypeFloat: return value.is_number();
    case kPiTypeBoolean: return value.is_boolean();
    case kPiTypeEnumerated: return value.is_string();
  }
  return false;
}

// One parameter object into the descriptor; false and a message without the place.
bool readParameter(const json& entry, const ParameterCatalog& catalog, Descriptor& descriptor, std::string& error) {
  if (!entry.is_object()) {
    error = "a parameter is an object with \"key\", \"type\" and \"value\"";
    return false;
  }
  const auto key = entry.find("key");
  if (key == entry.end() || !key->is_string()) {
    error = "the parameter has no \"key\" text";
    return false;
  }
  const CatalogParameter* parameter = findParameter(catalog, key->get<std::string>());
  // The length test refuses a text that is not four characters long even if findParameter finds a
  // parameter for it.
  if (!parameter || key->get<std::string>().size() != 4) {
    error = "the filter has no parameter with the key \"" + key->get<std::string>() + "\"";
    return false;
  }
  const auto type = entry.find("type");
  // The type has to be stated and must agree with the catalog, so the file cannot change how a
  // value is interpreted.
  if (type == entry.end() || !type->is_string() || type->get<std::string>() != typeName(parameter->valueType)) {
    error = describeParameter(*parameter) + " has the type \"" + typeName(parameter->valueType) + "\"";
    if (type != entry.end()) error += ", not " + type->dump();
    return false;
  }
  const auto value = entry.find("value");
  if (value == entry.end()) {
    error = describeParameter(*parameter) + " has no \"value\"";
    return false;
  }
  if (!fitsType(*value, parameter->valueType)) {
    error = value->dump() + " is not a value of " + describeParameter(*parameter) + ": it takes " +
            (parameter->valueType == kPiTypeEnumerated ? "a text" : "a JSON " + typeName(parameter->valueType));
    return false;
  }
  DescriptorValue parsed;
  // Text goes in without its JSON quotes, other values as their literal, such as 0.5 or true. The
  // range of the value is left to parseParameterValue, which also receives the error text.
  if (!parseParameterValue(*parameter, value->is_string() ? value->get<std::string>() : value->dump(), parsed, error))
    return false;
  putDescriptorValue(descriptor, parsed);
  return true;
}

}  // namespace

std::string actionFileText(const ParameterCatalog& catalog, const Descriptor& recorded) {
  json parameters = json::array();
  for (const DescriptorValue& value : recorded) {
    json entry = {{"key", keyText(value.key)}};
    // The name is there for people; readParameter looks at key, type and value alone, so editing
    // the name has no effect.
    if (const CatalogParameter* parameter = parameterWithKey(catalog, value.key)) entry["name"] = parameter->name;
    entry["type"] = typeName(value.type);
    entry["value"] = valueOf(value);
    parameters.push_back(entry);
  }
  const json action = {{"event", keyText(catalog.eventId)}, {"parameters", parameters}};
  return action.dump(2) + "\n";
}

ActionReadResult readActionFile(const std::string& path, const ParameterCatalog& catalog, Descriptor& descriptor,
                                std::string& error) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream buffer;
  // An empty file passes this check and is reported below as invalid JSON, not as unreadable.
  if (in) buffer << in.rdbuf();
  if (!in || in.bad()) {
    error = path + ": cannot read the action file";
    return ActionReadResult::unreadable;
  }
  const std::string text = buffer.str();

  json document;
  SourceLines lines;
  int line = 1;
  std::string problem;
  const auto malformed = [&](int at, const std::string& message) {
    error = path + ":" + std::to_string(at) + ": " + message;
    return ActionReadResult::malformed;
  };
  if (!parseWithLines(text, document, lines, line, problem)) return malformed(line, "not valid JSON: " + problem);
  const auto lineOf = [&](const std::string& key) {
    const auto found = lines.topKeys.find(key);
    return found == lines.topKeys.end() ? 1 : found->second;
  };

  const std::string event = keyText(catalog.eventId);
  if (!document.is_object() || !document.contains("event") || !document.contains("parameters"))
    return malformed(1, "an action file is a JSON object with \"event\" and \"parameters\"");
  // Comparing the JSON value with the text also refuses an event that is not a string.
  if (document["event"] != event)
    return malformed(lineOf("event"),
                     "the action is for the event " + document["event"].dump() + ", not \"" + event + "\"");
  const json& parameters = document["parameters"];
  if (!parameters.is_array()) return malformed(lineOf("parameters"), "\"parameters\" is not a list");

  // Works on a copy that starts from the caller's descriptor: parameters the file omits keep their
  // values, and an error halfway leaves the original unchanged.
  Descriptor read = descriptor;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (!readParameter(parameters[i], catalog, read, problem))
      return malformed(i < lines.parameters.size() ? lines.parameters[i] : lineOf("parameters"), problem);
  }
  descriptor = read;
  return ActionReadResult::read;
}

}  // namespace corvantix::hosts
