#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "tamselkit/TMKLogger.h"

namespace tamselkit {
namespace {

// The line in one write, so lines of threads printing at once never mix.
void writeLine(int fileDescriptor, std::string line)
{
    line += '\n';
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(fileDescriptor, data, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

// The debug form of a text: in double quotes, with quotes, backslashes and
// control characters escaped.
std::string quoted(const std::string& text)
{
    std::string result = "\"";
    for (const char c : text) {
        switch (c) {
        case '"':
            result += "\\\"";
            break;
        case '\\':
            result += "\\\\";
            break;
        case '\n':
            result += "\\n";
            break;
        case '\r':
            result += "\\r";
            break;
        case '\t':
            result += "\\t";
            break;
        case '\0':
            result += "\\0";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
                char escape[16];
                std::snprintf(escape, sizeof escape, "\\u{%x}", static_cast<unsigned>(static_cast<unsigned char>(c)));
                result += escape;
            } else {
                result += c;
            }
        }
    }
    return result + "\"";
}

std::string realText(double value)
{
    if (std::isnan(value)) {
        return "nan";
    }
    if (std::isinf(value)) {
        return value < 0 ? "-inf" : "inf";
    }
    char buffer[64];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    std::string text(buffer, error == std::errc() ? end : buffer);
    // A whole real still reads as a real: 2.0, not 2.
    if (text.find_first_of(".e") == std::string::npos) {
        text += ".0";
    }
    return text;
}

std::string debugText(const AttributeValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value)) {
        return quoted(*text);
    }
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
        return std::to_string(*number);
    }
    if (const auto* real = std::get_if<double>(&value)) {
        return realText(*real);
    }
    return std::get<bool>(value) ? "true" : "false";
}

// The debug form of an optional text: Optional("...").
std::string optionalText(const std::string& text)
{
    return "Optional(" + quoted(text) + ")";
}

std::string attributeText(const std::optional<Attributes>& attributes)
{
    if (!attributes) {
        return "nil";
    }
    if (attributes->empty()) {
        return optionalText("[:]");
    }
    std::string rendering = "[";
    for (std::size_t i = 0; i < attributes->size(); ++i) {
        const auto& [key, value] = (*attributes)[i];
        rendering += (i ? ", " : "") + quoted(key) + ": " + debugText(value);
    }
    return optionalText(rendering + "]");
}

} // namespace

DefaultLogger::DefaultLogger(int fileDescriptor)
    : fileDescriptor_(fileDescriptor)
{
}

unsigned DefaultLogger::capabilities() const
{
    return logsMessages | logsEvents | logsErrors;
}

void DefaultLogger::logWithSeverity(std::int64_t severity, const std::string& message, const std::string& function,
    const std::string& filePath, std::int64_t fileLine)
{
    if (severity == static_cast<std::int64_t>(LogLevel::trace)
        || severity == static_cast<std::int64_t>(LogLevel::debug)) {
        return;
    }
    const auto slash = filePath.rfind('/');
    const std::string file = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    writeLine(
        fileDescriptor_, "[TamselKit] " + file + ":" + std::to_string(fileLine) + " " + function + " | " + message);
}

void DefaultLogger::logEventWithType(
    std::int64_t type, const std::string& name, const std::optional<Attributes>& attributes)
{
    // A type outside 0-3 can only come through the runtime boundary: shown by number.
    auto known = logEventType(type);
    const std::string typeText = known ? description(*known) : std::to_string(type);
    writeLine(fileDescriptor_,
        "[TamselKit] [" + quoted(typeText) + "] Event: " + name + ", Attributes: " + attributeText(attributes));
}

void DefaultLogger::logErrorWithCode(std::int64_t code, const std::optional<Attributes>& errorData)
{
    writeLine(
        fileDescriptor_, "[TamselKit] Error: " + std::to_string(code) + ", Attributes: " + attributeText(errorData));
}

} // namespace tamselkit
