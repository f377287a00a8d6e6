#pragma once
// The server's replies, written by hand: a library's ordered object costs
// more than the rest of a list page together.
#include <cstdint>
#include <string>
#include <string_view>

namespace dg {

class JsonWriter {
  public:
    JsonWriter& Open() { return Raw('{'); }
    JsonWriter& Close() {
        _out += '}';
        _first = false;
        return *this;
    }
    JsonWriter& OpenArray(std::string_view key) {
        Key(key);
        _out += '[';
        _first = true;
        return *this;
    }
    JsonWriter& CloseArray() {
        _out += ']';
        _first = false;
        return *this;
    }
    // An object as the value of `key`.
    JsonWriter& Object(std::string_view key) {
        Key(key);
        _out += '{';
        _first = true;
        return *this;
    }
    JsonWriter& Int(std::string_view key, int64_t value) {
        Key(key);
        _out += std::to_string(value);
        return *this;
    }
    JsonWriter& Bool(std::string_view key, bool value) {
        Key(key);
        _out += value ? "true" : "false";
        return *this;
    }
    JsonWriter& String(std::string_view key, std::string_view value) {
        Key(key);
        Quoted(value);
        return *this;
    }
    JsonWriter& StringItem(std::string_view value) {
        Comma();
        Quoted(value);
        _first = false;
        return *this;
    }
    // Starts an object as an array element.
    JsonWriter& ItemObject() {
        Comma();
        return Raw('{');
    }
    std::string Take() { return std::move(_out); }
    const std::string& text() const { return _out; }

    // `value` as a JSON string: quotes, backslashes and control characters
    // escaped; other bytes pass (the server writes only valid UTF-8).
    static void Escape(std::string_view value, std::string& out);

  private:
    JsonWriter& Raw(char c) {
        _out += c;
        _first = true;
        return *this;
    }
    void Comma() {
        if (!_first) _out += ',';
    }
    void Key(std::string_view key) {
        Comma();
        _out += '"';
        _out += key;
        _out += "\":";
        _first = false;
    }
    void Quoted(std::string_view value) {
        _out += '"';
        Escape(value, _out);
        _out += '"';
    }
    std::string _out;
    bool _first = true;
};

}  // namespace dg
