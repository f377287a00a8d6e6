/*
 * Escapes text for JsonWriter's quoted values, byte by byte, appending to the caller's string.
 */
#include "server/json_writer.h"

namespace dg {

void JsonWriter::Escape(std::string_view value, std::string& out) {
    static const char hex[] = "0123456789abcdef";
    for (char c : value) {
        // Where char is signed, a byte from 0x80 up would be negative, pass as below 0x20 and be
        // escaped.
        unsigned char u = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (u < 0x20 || u == 0x7f) {
                    out += "\\u00";
                    out += hex[u >> 4];
                    out += hex[u & 15];
                } else {
                    out += c;
                }
        }
    }
}

}  // namespace dg
