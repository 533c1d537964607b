#include "frameworks/enveloq/sysreport/Rendering.h"

#include <cstdint>
#include <cstdio>
#include <typeinfo>

#include "platform/notifications/Notification.h"

namespace enveloq::detail {

namespace {

void indent(std::string& out, int depth)
{
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
}

template <typename T> bool appendIntegral(std::string& out, const std::any& value)
{
    if (const T* number = std::any_cast<T>(&value)) {
        out += std::to_string(*number);
        return true;
    }
    return false;
}

void appendValue(std::string& out, const std::any& value, int depth);

void appendDictionary(std::string& out, const Dictionary& dictionary, int depth)
{
    out += std::to_string(dictionary.size()) + (dictionary.size() == 1 ? " entry\n" : " entries\n");
    for (const auto& [key, item] : dictionary) {
        indent(out, depth);
        out += quoted(key) + ": ";
        appendValue(out, item, depth + 1);
    }
}

void appendList(std::string& out, const std::vector<std::any>& list, int depth)
{
    out += std::to_string(list.size()) + (list.size() == 1 ? " element\n" : " elements\n");
    for (const auto& item : list) {
        indent(out, depth);
        out += "- ";
        appendValue(out, item, depth + 1);
    }
}

// One value after its key; a nested value continues on the following lines at `depth`.
void appendValue(std::string& out, const std::any& value, int depth)
{
    if (!value.has_value()) {
        out += "nil\n";
    } else if (const auto* text = std::any_cast<std::string>(&value)) {
        out += quoted(*text) + "\n";
    } else if (const auto* characters = std::any_cast<const char*>(&value)) {
        out += (*characters ? quoted(*characters) : std::string("nil")) + "\n";
    } else if (const auto* flag = std::any_cast<bool>(&value)) {
        out += *flag ? "true\n" : "false\n";
    } else if (const auto* real = std::any_cast<double>(&value)) {
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", *real);
        out += std::string(text) + "\n";
    } else if (const auto* dictionary = std::any_cast<Dictionary>(&value)) {
        appendDictionary(out, *dictionary, depth);
    } else if (const auto* list = std::any_cast<std::vector<std::any>>(&value)) {
        appendList(out, *list, depth);
    } else if (const auto* texts = std::any_cast<std::vector<std::string>>(&value)) {
        out += std::to_string(texts->size()) + (texts->size() == 1 ? " element\n" : " elements\n");
        for (const auto& item : *texts) {
            indent(out, depth);
            out += "- " + quoted(item) + "\n";
        }
    } else if (appendIntegral<int>(out, value) || appendIntegral<long>(out, value)
        || appendIntegral<long long>(out, value) || appendIntegral<unsigned>(out, value)
        || appendIntegral<unsigned long>(out, value) || appendIntegral<unsigned long long>(out, value)) {
        out += "\n";
    } else {
        out += "<" + std::string(value.type().name()) + ">\n";
    }
}

} // namespace

std::string quoted(std::string_view text)
{
    std::string out = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

std::string renderEntries(const std::vector<std::pair<std::string, std::string>>& entries)
{
    std::string out = "[";
    for (std::size_t index = 0; index < entries.size(); ++index) {
        out += (index ? ", " : "") + quoted(entries[index].first) + ": " + quoted(entries[index].second);
    }
    return out + "]";
}

std::string dumpNotification(const platform::Notification& notification)
{
    std::string out = "Notification\n";
    out += "  name: " + quoted(notification.name) + "\n";
    out += "  object: ";
    if (notification.object) {
        char address[32];
        std::snprintf(address, sizeof address, "%p", notification.object.identity());
        out += std::string(address) + "\n";
    } else {
        out += "nil\n";
    }
    out += "  userInfo: ";
    appendDictionary(out, notification.userInfo, 2);
    return out;
}

} // namespace enveloq::detail
