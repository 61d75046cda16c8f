#include "model/TWJsonText.h"

#include "platform/TWDisplayText.h"

std::string jsonStringForBytes(std::string_view bytes) {
    std::string json;
    appendJsonStringForBytes(json, bytes);
    return json;
}

void appendJsonStringForBytes(std::string& json, std::string_view bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    json.push_back('"');
    while (!bytes.empty()) {
        unsigned char c = static_cast<unsigned char>(bytes.front());
        if (c >= 0x80) {
            // Find the longest valid prefix sequence of this character.
            std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
            if (length <= bytes.size() && length > 1 && isValidUtf8(bytes.substr(0, length))) {
                json.append(bytes.substr(0, length));
                bytes.remove_prefix(length);
            } else {
                json += "\\udc";
                json.push_back(kHex[c >> 4]);
                json.push_back(kHex[c & 0xF]);
                bytes.remove_prefix(1);
            }
            continue;
        }
        switch (c) {
        case '"':
            json += "\\\"";
            break;
        case '\\':
            json += "\\\\";
            break;
        case '\n':
            json += "\\n";
            break;
        case '\r':
            json += "\\r";
            break;
        case '\t':
            json += "\\t";
            break;
        case '\b':
            json += "\\b";
            break;
        case '\f':
            json += "\\f";
            break;
        default:
            if (c < 0x20) {
                json += "\\u00";
                json.push_back(kHex[c >> 4]);
                json.push_back(kHex[c & 0xF]);
            } else {
                json.push_back(static_cast<char>(c));
            }
        }
        bytes.remove_prefix(1);
    }
    json.push_back('"');
}
