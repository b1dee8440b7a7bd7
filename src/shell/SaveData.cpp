#include "shell/SaveData.h"

#include "platform/scene/TypeRegistry.h" // the reader and the names types go by in its messages

#include <nlohmann/json.hpp>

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
// Writing keeps insertion order, which is the Fields() order.
using OrderedJson = nlohmann::ordered_json;

using platform::reflect::Reflected;

struct JsonWriter {
    static OrderedJson Write(bool value) { return value; }
    static OrderedJson Write(int value) { return value; }
    static OrderedJson Write(std::int64_t value) { return value; }
    static OrderedJson Write(MaterialType value) {
        return static_cast<std::underlying_type_t<MaterialType>>(value);
    }

    static OrderedJson Write(const std::vector<bool>& list) {
        OrderedJson array = OrderedJson::array();
        for (bool flag : list)
            array.push_back(flag);
        return array;
    }

    template <class T>
    static OrderedJson Write(const std::vector<T>& list) {
        OrderedJson array = OrderedJson::array();
        for (const T& item : list)
            array.push_back(Write(item));
        return array;
    }

    // A dictionary without a list yet is stored like an empty one.
    template <class T>
    static OrderedJson Write(const std::optional<std::vector<T>>& list) {
        return list ? Write(*list) : OrderedJson::array();
    }

    template <Reflected T>
    static OrderedJson Write(const T& record) {
        OrderedJson object = OrderedJson::object();
        auto member = [&object](const char* name, const auto& field) { object[name] = Write(field); };
        // Fields() is non-const by the reflection convention; this visitor only reads.
        const_cast<T&>(record).Fields(member);
        return object;
    }
};

} // namespace

std::string SaveData::ToJson() const {
    return JsonWriter::Write(*this).dump();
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
