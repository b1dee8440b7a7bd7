#include "shell/SaveData.h"

#include "platform/scene/TypeRegistry.h" // the reader and the names types go by in its messages

#include <nlohmann/json.hpp>

#include <charconv>
#include <type_traits>
#include <utility>

// A dictionary read from the record always has a list, even if the text leaves "elements" out.
template <class K, class V>
struct platform::ValueIO<SerializableDictionary<K, V>> {
    static void Read(SerializableDictionary<K, V>& dictionary, const nlohmann::json& j, ReadContext& ctx) {
        reflect::ReadFields(dictionary, j, ctx);
        if (!dictionary.elements) dictionary.elements.emplace();
    }
};

namespace {

using Json = nlohmann::json;

using platform::reflect::Reflected;

// Appends the compact form straight to one string. The record is written after every change on
// the main thread, and building a JSON document first made that several times dearer for a large
// record. Member names are the identifiers given in Fields(), which need no escaping.
struct JsonWriter {
    std::string& out;

    void Write(bool value) { out += value ? "true" : "false"; }
    void Write(int value) { Number(value); }
    void Write(std::int64_t value) { Number(value); }
    void Write(MaterialType value) { Number(static_cast<std::underlying_type_t<MaterialType>>(value)); }

    template <class N>
    void Number(N value) {
        char digits[24];
        const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
        out.append(digits, end);
    }

    template <class T>
    void Write(const std::vector<T>& list) {
        out += '[';
        bool first = true;
        for (const T& item : list) {
            if (!first) out += ',';
            first = false;
            Write(item);
        }
        out += ']';
    }

    // A dictionary without a list yet is stored like an empty one.
    template <class T>
    void Write(const std::optional<std::vector<T>>& list) {
        if (list)
            Write(*list);
        else
            out += "[]";
    }

    template <Reflected T>
    void Write(const T& record) {
        out += '{';
        bool first = true;
        auto member = [&](const char* name, const auto& field) {
            if (!first) out += ',';
            first = false;
            out += '"';
            out += name;
            out += "\":";
            Write(field);
        };
        // Fields() is non-const by the reflection convention; this visitor only reads.
        const_cast<T&>(record).Fields(member);
        out += '}';
    }
};

} // namespace

std::string SaveData::ToJson() const {
    std::string text;
    text.reserve(256 + 32 * existCharacterInfos.size());
    JsonWriter{text}.Write(*this);
    return text;
}

std::optional<SaveData> SaveData::FromJson(const std::string& text, std::string* error) {
    platform::ReadContext ctx;
    ctx.file = "GameSave";
    ctx.lenient = true;
    SaveData record;
    try {
        Json document;
        try {
            document = Json::parse(text);
        } catch (const Json::exception& e) { // parse_error, or out_of_range for a number like 1e400
            ctx.Fail("invalid JSON: " + platform::WithoutJsonExceptionTag(e.what()));
        }
        platform::reflect::ReadFields(record, document, ctx);
    } catch (const platform::ContentError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    return record;
}
