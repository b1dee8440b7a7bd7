#include "shell/SaveData.h"

#include <nlohmann/json.hpp>

#include <limits>
#include <type_traits>
#include <utility>

namespace {

using Json = nlohmann::json;
// Writing keeps insertion order, which is the Fields() order.
using OrderedJson = nlohmann::ordered_json;

// Only used to ask whether a type has a Fields() member; never called.
struct FieldProbe {
    template <class F>
    void operator()(const char* name, F& field);
};

template <class T>
concept Reflected = requires(T& record, FieldProbe& probe) {
    record.Fields(probe);
};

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

struct ReadError {
    std::string path;
    std::string expected;
};

struct JsonReader {
    static std::string Child(const std::string& path, const char* name) { return path + "/" + name; }
    static std::string Child(const std::string& path, std::size_t index) {
        return path + "/" + std::to_string(index);
    }

    // Exact or nothing: a number written with a fraction or exponent is not an integer (the parser
    // may already have rounded it), and a value the field cannot hold is not wrapped.
    template <class Int>
    static Int Integer(const Json& j, const std::string& path) {
        if (!j.is_number_integer()) throw ReadError{path, "expected an integer"};
        constexpr Int lowest = std::numeric_limits<Int>::min();
        constexpr Int highest = std::numeric_limits<Int>::max();
        bool inRange;
        if (j.is_number_unsigned()) {
            inRange = j.get<std::uint64_t>() <= static_cast<std::uint64_t>(highest);
        } else {
            const std::int64_t value = j.get<std::int64_t>();
            inRange =
                value >= static_cast<std::int64_t>(lowest) && value <= static_cast<std::int64_t>(highest);
        }
        if (!inRange) {
            throw ReadError{path, "expected an integer from " + std::to_string(lowest) + " to " +
                                      std::to_string(highest)};
        }
        return j.is_number_unsigned() ? static_cast<Int>(j.get<std::uint64_t>())
                                      : static_cast<Int>(j.get<std::int64_t>());
    }

    static void Read(const Json& j, bool& out, const std::string& path) {
        if (!j.is_boolean()) throw ReadError{path, "expected true or false"};
        out = j.get<bool>();
    }
    static void Read(const Json& j, int& out, const std::string& path) { out = Integer<int>(j, path); }
    static void Read(const Json& j, std::int64_t& out, const std::string& path) {
        out = Integer<std::int64_t>(j, path);
    }
    // Any number the enum's type can hold is kept; the users guard unknown materials.
    static void Read(const Json& j, MaterialType& out, const std::string& path) {
        out = static_cast<MaterialType>(Integer<std::underlying_type_t<MaterialType>>(j, path));
    }

    static void Read(const Json& j, std::vector<bool>& out, const std::string& path) {
        if (!j.is_array()) throw ReadError{path, "expected an array"};
        std::vector<bool> list;
        list.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            bool flag = false;
            Read(j[i], flag, Child(path, i));
            list.push_back(flag);
        }
        out = std::move(list);
    }

    template <class T>
    static void Read(const Json& j, std::vector<T>& out, const std::string& path) {
        if (!j.is_array()) throw ReadError{path, "expected an array"};
        std::vector<T> list;
        list.reserve(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) {
            T item{}; // fresh values for members the text leaves out
            Read(j[i], item, Child(path, i));
            list.push_back(std::move(item));
        }
        out = std::move(list);
    }

    template <class T>
    static void Read(const Json& j, std::optional<std::vector<T>>& out, const std::string& path) {
        std::vector<T> list;
        Read(j, list, path);
        out = std::move(list);
    }

    // A dictionary read from JSON always has a list, even if the text leaves "elements" out.
    template <class K, class V>
    static void Read(const Json& j, SerializableDictionary<K, V>& out, const std::string& path) {
        ReadRecord(j, out, path);
        if (!out.elements) out.elements.emplace();
    }

    template <Reflected T>
    static void Read(const Json& j, T& out, const std::string& path) {
        ReadRecord(j, out, path);
    }

    // Members by name: missing ones keep their current (fresh) value, unknown ones are ignored.
    template <class T>
    static void ReadRecord(const Json& j, T& out, const std::string& path) {
        if (!j.is_object()) throw ReadError{path, "expected an object"};
        auto member = [&j, &path](const char* name, auto& field) {
            auto found = j.find(name);
            if (found != j.end()) Read(*found, field, Child(path, name));
        };
        out.Fields(member);
    }
};

// nlohmann's messages start with "[json.exception.parse_error.101] "; the id helps nobody here.
std::string WithoutExceptionId(const std::string& message) {
    if (message.rfind("[json.exception.", 0) == 0) {
        const std::size_t end = message.find("] ");
        if (end != std::string::npos) return message.substr(end + 2);
    }
    return message;
}

} // namespace

std::string SaveData::ToJson() const {
    return JsonWriter::Write(*this).dump();
}

std::optional<SaveData> SaveData::FromJson(const std::string& text, std::string* error) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::exception& e) { // parse_error, or out_of_range for a number like 1e400
        if (error) *error = "GameSave: not valid JSON: " + WithoutExceptionId(e.what());
        return std::nullopt;
    }

    SaveData record;
    try {
        JsonReader::Read(document, record, "");
    } catch (const ReadError& e) {
        if (error)
            *error = "GameSave: " + (e.path.empty() ? std::string("top level") : e.path) + ": " + e.expected;
        return std::nullopt;
    }
    return record;
}
