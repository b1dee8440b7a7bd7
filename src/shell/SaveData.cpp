#include "shell/SaveData.h"

#include "platform/scene/TypeRegistry.h" // the reader and the names types go by in its messages

#include <nlohmann/json.hpp>

#include <charconv>
#include <type_traits>
#include <utility>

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

namespace {

using platform::ContentError;
using platform::ReadContext;

// Reads the record one member at a time, and the entries of its tables one at a time, so that a
// value the reader refuses costs that member or that entry and not the whole record.
struct SalvagingReader {
    const Json& document;
    ReadContext& ctx;
    std::vector<std::string>& repairs;

    template <class F>
    void operator()(const char* name, F& field) {
        const auto it = document.find(name);
        if (it == document.end()) return;
        ReadContext::Scope scope(ctx, name);
        // Into a copy of the fresh value, so a refused member is not left half read.
        F value = field;
        try {
            Read(value, *it);
            field = std::move(value);
        } catch (const ContentError& e) {
            Drop(e);
        }
    }

    template <class F>
    void Read(F& value, const Json& j) {
        platform::reflect::ReadValue(value, j, ctx);
    }

    // The workers: one entry each.
    template <Reflected E>
    void Read(std::vector<E>& list, const Json& j) {
        if (!j.is_array()) ctx.Fail("expected an array, found " + std::string(j.type_name()));
        list.clear();
        for (std::size_t i = 0; i < j.size(); ++i) {
            ReadContext::Scope scope(ctx, std::to_string(i));
            E entry{};
            try {
                platform::reflect::ReadValue(entry, j[i], ctx);
                list.push_back(std::move(entry));
            } catch (const ContentError& e) {
                Drop(e);
            }
        }
    }

    // Locks, levels, conditions: one element each. A dictionary read from the record always has a
    // list, even if the text leaves "elements" out.
    template <class K, class V>
    void Read(SerializableDictionary<K, V>& dictionary, const Json& j) {
        if (!j.is_object()) ctx.Fail("expected an object, found " + std::string(j.type_name()));
        dictionary.elements.emplace();
        const auto elements = j.find("elements");
        if (elements == j.end()) return;
        ReadContext::Scope scope(ctx, "elements");
        Read(*dictionary.elements, *elements);
    }

    // "<what was left out> (<where inside it, if deeper>: <what was expected>)".
    void Drop(const ContentError& e) {
        const std::string at = ctx.Path();
        std::string inside = e.path.size() > at.size() ? e.path.substr(at.size()) + ": " : std::string();
        repairs.push_back(at + " (" + inside + e.expected + ")");
    }
};

template <class N>
void RaiseToZero(const char* name, N& value, std::vector<std::string>& repairs) {
    if (value >= 0) return;
    value = 0;
    // The stored number is not repeated: it may be one no player should see.
    repairs.push_back(std::string("/") + name + " (below 0: read as 0)");
}

} // namespace

std::optional<SaveData> SaveData::FromJson(const std::string& text, std::string* error,
                                           std::vector<std::string>* repairs) {
    ReadContext ctx;
    ctx.file = "GameSave";
    ctx.lenient = true;
    Json document;
    try {
        try {
            document = Json::parse(text);
        } catch (const Json::exception& e) { // parse_error, or out_of_range for a number like 1e400
            ctx.Fail("invalid JSON: " + platform::WithoutJsonExceptionTag(e.what()));
        }
        if (!document.is_object()) ctx.Fail("expected an object, found " + std::string(document.type_name()));
    } catch (const ContentError& e) {
        if (error) *error = e.what();
        return std::nullopt;
    }
    std::vector<std::string> made;
    SaveData record;
    SalvagingReader reader{document, ctx, made};
    record.Fields(reader);
    // A negative income makes every payment take money; a negative purchase count keeps the first
    // price for ever; a negative balance cannot buy anything back.
    RaiseToZero("money", record.money, made);
    RaiseToZero("humanLevel", record.humanLevel, made);
    RaiseToZero("incomeLevel", record.incomeLevel, made);
    if (repairs) *repairs = std::move(made);
    return record;
}
