#pragma once
// Arguments of named messages: none, or one string, int, float or bool.
#include <string>
#include <variant>

namespace engine {

using MessageArg = std::variant<std::monostate, std::string, int, float, bool>;

std::string describeArg(const MessageArg& arg);

}  // namespace engine
