#pragma once
// The text of a stored record whose keys never change, byte for byte as nlohmann's serializer writes
// its tree: keys and punctuation from literals, whole numbers and flags written directly, and each
// double or text through the serializer only when its value differs from the last write. The autosave
// writes the same keys every 3 s, and escaping them again was most of its work.
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

class JsonPieces {
public:
    using Json = nlohmann::ordered_json;

    // One double or text of the record, with the text it gave at the last write.
    struct Number {
        uint64_t bits = 0;
        bool known = false;
        std::string text;
    };
    struct Text {
        std::string value;
        bool known = false;
        std::string text;
    };
    struct Names {
        std::vector<std::string> value;
        bool known = false;
        std::string text;
    };

    // The text so far, valid until the next Clear.
    const std::string& text() const { return text_; }
    void Clear() { text_.clear(); }

    void Literal(std::string_view s) { text_ += s; }
    void Bool(bool b) { text_ += b ? std::string_view("true") : std::string_view("false"); }
    template <class Integer>
    void Whole(Integer v) {
        char digits[24];
        text_.append(digits, std::to_chars(digits, digits + sizeof digits, v).ptr);
    }

    // Bit for bit, so that -0.0 and each NaN are told apart as the serializer would write them.
    void Double(Number& slot, double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        if (!slot.known || slot.bits != bits) {
            scratch_ = v;
            Serialize(slot.text);
            slot.bits = bits;
            slot.known = true;
        }
        text_ += slot.text;
    }

    void String(Text& slot, const std::string& v) {
        if (!slot.known || slot.value != v) {
            scratch_ = v;
            Serialize(slot.text);
            slot.value = v;
            slot.known = true;
        }
        text_ += slot.text;
    }

    // An array of texts.
    void Strings(Names& slot, const std::vector<std::string>& v) {
        if (!slot.known || slot.value != v) {
            scratch_ = Json::array();
            for (const std::string& name : v) scratch_.push_back(name);
            Serialize(slot.text);
            slot.value = v;
            slot.known = true;
        }
        text_ += slot.text;
    }

private:
    void Serialize(std::string& into) {
        piece_.clear();
        serializer_.dump(scratch_, false, false, 0);
        into = piece_;
    }

    std::string text_;
    std::string piece_;
    Json scratch_;
    // A text that is not UTF-8 must not stop the record from being written.
    nlohmann::detail::serializer<Json> serializer_{nlohmann::detail::output_adapter<char>(piece_), ' ',
                                                   Json::error_handler_t::replace};
};
