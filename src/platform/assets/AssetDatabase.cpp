/*
 * Loads JSON scenes, templates and data assets from one assets folder and caches the last two by
 * normalised path. A load turns its path into a key, parses the file, makes the objects and
 * resolves their references last; further files may be loaded on the way. Nested loads share one
 * transaction, and a failure of the outermost removes everything that load added to the caches.
 * The `reading` stack holds the files being read, so a bad path is reported at the field that used
 * it. LoadProject should run before content that uses the project's layer names.
 */
#include "platform/assets/AssetDatabase.h"

#include "platform/Engine.h"
#include "platform/assets/CurveAsset.h"
#include "platform/scene/TypeRegistry.h"
#include "platform/time/Time.h"

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_set>

namespace platform {

namespace {

// A found value for a message. Never a full dump: a hostile value nested deep enough would
// overflow the stack in the serialiser, and a huge one would make a huge line.
std::string Describe(const nlohmann::json& j) {
    // Lists and objects are named by type only, so the dump below only ever sees a scalar.
    if (j.is_structured()) return std::string(j.type_name());
    if (j.is_string()) return "\"" + Excerpt(j.get_ref<const std::string&>()) + "\"";
    return Excerpt(j.dump());
}

// The registry entry named by an object's "type", with the error a designer can act on.
template <class Root>
const TypeEntry<Root>* ReadTypeEntry(const nlohmann::json& object, ReadContext& ctx, const char* kind) {
    // The code after each Fail counts on it not returning: the iterator is dereferenced next, and
    // callers use the returned entry without a null check.
    auto typeIt = object.find("type");
    if (typeIt == object.end()) ctx.Fail(std::string("expected \"type\": the name of a ") + kind + " type");
    // From here the error path ends in /type. A missing "type" is reported at the object itself,
    // as there is no member to point to.
    ReadContext::Scope s(ctx, "type");
    if (!typeIt->is_string())
        ctx.Fail(std::string("expected the name of a ") + kind + " type, found " + Describe(*typeIt));
    const TypeEntry<Root>* entry = TypeRegistry<Root>::Find(typeIt->get<std::string>());
    if (!entry) ctx.Fail("unknown " + std::string(kind) + " type '" + typeIt->get<std::string>() + "'");
    return entry;
}

using nlohmann::json;

// Strict loading: a member given twice in one object is refused (the JSON parser would silently
// keep the last). Feeds the parser's own document builder and tracks where the parser is, to
// name the duplicate's path. (nlohmann's callback parser could check keys too, but rescans the
// enclosing list after every object it closes: quadratic in a long list of objects.)
class StrictDocumentBuilder {
public:
    // The `true` makes nlohmann's builder throw on malformed input, which ReadJson catches as a
    // json::exception.
    StrictDocumentBuilder(json& result, const std::string& file) : document(result, true), file(file) {}

    bool null() { return Counted(document.null()); }
    bool boolean(bool value) { return Counted(document.boolean(value)); }
    bool number_integer(json::number_integer_t value) { return Counted(document.number_integer(value)); }
    bool number_unsigned(json::number_unsigned_t value) { return Counted(document.number_unsigned(value)); }
    bool number_float(json::number_float_t value, const std::string& text) {
        return Counted(document.number_float(value, text));
    }
    bool string(json::string_t& value) { return Counted(document.string(value)); }
    bool binary(json::binary_t& value) { return Counted(document.binary(value)); }

    bool start_object(std::size_t size) {
        frames.push_back({false, 0, {}, {}});
        return document.start_object(size);
    }
    bool key(json::string_t& name) {
        Frame& top = frames.back();
        top.key = name;
        // The key is stored before this check so that Path() ends in the duplicate's name. In
        // {"objects": [{"id": "a"}, {"id": "b", "id": "c"}]} the end of the first object moves the
        // list's index from 0 to 1, and the second "id" after it fails at /objects/1/id.
        if (!top.keys.insert(name).second) throw ContentError(file, Path(), "duplicate key '" + name + "'");
        return document.key(name);
    }
    bool end_object() {
        // The frame goes first, so that Counted sees the list around this object. With the
        // object's own frame still on top, that list would keep its index and later paths would
        // name the wrong element.
        frames.pop_back();
        return Counted(document.end_object());
    }
    bool start_array(std::size_t size) {
        frames.push_back({true, 0, {}, {}});
        return document.start_array(size);
    }
    bool end_array() {
        frames.pop_back();
        return Counted(document.end_array());
    }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        return document.parse_error(position, token, e); // throws e
    }

private:
    struct Frame {
        bool array;
        size_t index;
        std::unordered_set<std::string> keys;
        std::string key;
    };
    nlohmann::detail::json_sax_dom_parser<json> document;
    std::string file;
    std::vector<Frame> frames;

    // A value just ended: the enclosing list moves on to its next index.
    bool Counted(bool ok) {
        if (!frames.empty() && frames.back().array) ++frames.back().index;
        return ok;
    }
    std::string Path() const {
        std::string p;
        for (const Frame& f : frames)
            p += "/" + (f.array ? std::to_string(f.index) : f.key);
        return p;
    }
};

// Marks `ctx` as the file being read until the scope ends, also when an exception ends it. The
// stack keeps a pointer, so the context must be declared before its scope and outlive it.
struct ReadingScope {
    std::vector<ReadContext*>& stack;
    ReadingScope(std::vector<ReadContext*>& s, ReadContext& ctx) : stack(s) { stack.push_back(&ctx); }
    ~ReadingScope() { stack.pop_back(); }
};

void RejectUnknownKeys(const json& j, std::initializer_list<const char*> known, const char* what,
                       ReadContext& ctx) {
    // Callers check first that `j` is an object, because nlohmann's iterators have a key() only
    // there.
    for (auto it = j.begin(); it != j.end(); ++it) {
        bool found = false;
        for (const char* k : known)
            found = found || it.key() == k;
        if (!found) {
            ReadContext::Scope s(ctx, it.key());
            ctx.Fail(std::string("unknown field '") + it.key() + "' for " + what);
        }
    }
}

int ReadLayer(const json& j, ReadContext& ctx) {
    if (j.is_string()) {
        const std::string name = j.get<std::string>();
        // The name is looked up in the table as it is now and only the number is kept, so a later
        // change of layer names does not reach objects already read.
        int layer = Layers::NameToLayer(name);
        if (layer < 0) ctx.Fail("unknown layer '" + name + "'");
        return layer;
    }
    // A number written with a fraction is refused even when it is whole: 5 is accepted, 5.0 is a
    // float to the parser.
    if (!j.is_number_integer()) ctx.Fail("expected a layer number from 0 to 31 or a layer name");
    int layer = 0;
    reflect::ReadInteger(layer, j, ctx);
    if (layer < 0 || layer > 31)
        ctx.Fail("expected a layer number from 0 to 31, found " + std::to_string(layer));
    return layer;
}

std::string Stem(const std::string& key) {
    return std::filesystem::path(key).stem().string();
}

} // namespace

AssetDatabase* AssetDatabase::current = nullptr;

// `self` is a shared cell holding this database's address. The callbacks given to the engine keep
// weak pointers to it, and so can tell when the database is gone.
AssetDatabase::AssetDatabase(std::filesystem::path assetsFolder)
    : folder(std::move(assetsFolder)), self(std::make_shared<AssetDatabase*>(this)) {
    DataAssetRegistry::Register<CurveAsset>("AnimationCurve");
    current = this;
}

AssetDatabase::~AssetDatabase() {
    // A database made later has taken over `current`, and must keep it when an older one closes.
    if (current == this) current = nullptr;
    for (auto& request : pending) {
        if (request->done) continue;
        request->done = true;
        request->error =
            "resource '" + request->name + "': the asset database closed before the load completed";
    }
    // Requests can outlive the database in their holders' hands. Clearing the pointer in all of
    // them, finished or not, leaves none with a dangling address.
    for (auto& request : pending)
        request->database = nullptr;
}

// --- paths and files --------------------------------------------------------------------------

void AssetDatabase::FailAt(const std::string& file, const std::string& expected) const {
    // While a file is being read, a bad reference is the referencing field's fault.
    if (!reading.empty()) throw ContentError(reading.back()->file, reading.back()->Path(), expected);
    // Nothing is being read, so the path came straight from a caller: the file itself is named,
    // with no JSON path.
    throw ContentError(file, "", expected);
}

std::string AssetDatabase::AssetKey(const std::string& path) const {
    if (path.empty()) FailAt(path, "expected a path under assets/, found an empty string");
    if (path.find('\\') != std::string::npos)
        FailAt(path, "expected a path with '/' separators, found '" + path + "'");
    const std::filesystem::path p(path);
    // Outside Windows a path such as "C:x.json" counts as relative, so the colon is tested by hand
    // and content is refused alike on every platform.
    if (p.is_absolute() || p.has_root_directory() || p.has_root_name() || (path.size() > 1 && path[1] == ':'))
        FailAt(path, "expected a path relative to assets/, found the absolute path '" + path + "'");
    for (const auto& piece : p)
        if (piece == "..") FailAt(path, "expected a path inside assets/ without '..', found '" + path + "'");
    // Gives each file one spelling and so one cache entry: "ui/./a//b.json" becomes "ui/a/b.json".
    // The separators stay '/' on every platform.
    std::string key = p.lexically_normal().generic_string();
    // "ui/" and "ui/." both end in a slash once normalised, which marks a folder.
    if (key.empty() || key == "." || key.back() == '/')
        FailAt(path, "expected the path of a file, found '" + path + "'");
    return key;
}

std::string AssetDatabase::ReadFile(const std::string& key) const {
    const std::filesystem::path full = folder / key;
    std::error_code ec;
    // With the error code given, a file system error counts as "no such file" here instead of
    // throwing a different exception type.
    if (!std::filesystem::is_regular_file(full, ec))
        FailAt(key, std::string(reading.empty() ? "" : "reference to nothing: ") + "there is no file '" +
                        key + "' under " + folder.string());
    // Binary mode keeps the bytes as they are on disk, since LoadFileAsset hands the same text to
    // loaders as raw bytes.
    std::ifstream in(full, std::ios::binary);
    if (!in.is_open()) throw ContentError(key, "", "the file could not be read");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ContentError(key, "", "the file could not be read");
    return text;
}

json AssetDatabase::ReadJson(const std::string& key) const {
    const std::string text = ReadFile(key);
    try {
        json document;
        // The builder writes straight into `document`, which must therefore be declared before it.
        StrictDocumentBuilder builder(document, key);
        json::sax_parse(text, &builder);
        return document;
    } catch (const json::exception& e) {
        // nlohmann's message carries the line and column.
        throw ContentError(key, "", "invalid JSON: " + WithoutJsonExceptionTag(e.what()));
    }
}

// --- loads that leave nothing behind on failure -----------------------------------------------

template <class F>
auto AssetDatabase::Transaction(F&& body) -> decltype(body()) {
    // Only the load that starts at depth 0 commits or rolls back. A load started inside it, such
    // as a template reached through a reference, adds its keys to the same lists and lets its
    // exception pass outwards.
    const bool outermost = loadDepth == 0;
    ++loadDepth;
    try {
        // The result is stored before the depth drops, so `body` has to return a value; LoadScene
        // returns true just for this.
        auto result = body();
        --loadDepth;
        // An inner load that succeeds leaves the lists alone, because the outer one may still fail
        // and then has to remove the inner one's entries too.
        if (outermost) {
            addedTemplates.clear();
            addedAssets.clear();
        }
        return result;
    } catch (...) {
        --loadDepth;
        if (outermost) Rollback();
        throw;
    }
}

// Entries cached by earlier loads are not listed here and stay, so pointers handed out for them
// remain valid. Pointers obtained during the failed load do not.
void AssetDatabase::Rollback() {
    // Files read during the failed load may point into each other, so all of them go.
    for (auto& key : addedTemplates)
        templates.erase(key);
    for (auto& key : addedAssets)
        assets.erase(key);
    addedTemplates.clear();
    addedAssets.clear();
}

// --- scene and template files -----------------------------------------------------------------

namespace {

// The objects of one file in file order, with what the first pass learnt about them.
struct FileObjects {
    // `made` and `parentIds` run in parallel: index i in both is element i of the file's "objects"
    // list, and `indexOf` maps an id to that same index.
    std::vector<SceneObject*> made;
    std::vector<std::string> parentIds; // empty: a root
    std::unordered_map<std::string, size_t> indexOf;
};

// The object's own members; its parent is only noted, as it may come later in the file.
void ReadObject(Scene& scene, const json& o, size_t i, ReadContext& ctx, FileObjects& file,
                std::unordered_map<std::string, SceneObject*>& byId) {
    if (!o.is_object()) ctx.Fail("expected a scene object, found " + std::string(o.type_name()));
    RejectUnknownKeys(
        o, {"id", "name", "active", "layer", "parent", "position", "rotation", "scale", "behaviours"},
        "a scene object", ctx);
    auto idIt = o.find("id");
    if (idIt == o.end()) ctx.Fail("expected an \"id\" string, unique in the file");
    std::string id;
    {
        ReadContext::Scope s(ctx, "id");
        if (!idIt->is_string() || idIt->get<std::string>().empty())
            ctx.Fail("expected a non-empty id string, found " + Describe(*idIt));
        id = idIt->get<std::string>();
        if (auto other = file.indexOf.find(id); other != file.indexOf.end())
            ctx.Fail("duplicate id '" + id + "' (also /objects/" + std::to_string(other->second) + ")");
    }
    SceneObject* object = scene.CreateObject(id);
    object->id = id;
    file.made[i] = object;
    file.indexOf[id] = i;
    // Two maps take the id: `indexOf` serves the parent lookup within this file, while `byId` is
    // what the context's findObject searches when references resolve.
    byId[id] = object;

    // Runs `read` only if the key is present, with the key added to the error path. An absent
    // member leaves the object's default untouched.
    auto member = [&](const char* key, auto&& read) {
        auto it = o.find(key);
        if (it == o.end()) return;
        ReadContext::Scope s(ctx, key);
        read(*it);
    };
    member("name", [&](const json& j) { reflect::ReadValue(object->name, j, ctx); });
    member("active", [&](const json& j) {
        bool active = true;
        reflect::ReadValue(active, j, ctx);
        object->SetActive(active);
    });
    member("layer", [&](const json& j) { object->layer = ReadLayer(j, ctx); });
    member("position", [&](const json& j) { reflect::ReadValue(object->transform.localPosition, j, ctx); });
    member("rotation", [&](const json& j) { reflect::ReadValue(object->transform.localRotation, j, ctx); });
    member("scale", [&](const json& j) { reflect::ReadValue(object->transform.localScale, j, ctx); });
    member("parent", [&](const json& j) {
        if (j.is_null()) return;
        // The empty string is refused rather than taken as "no parent", because an empty entry in
        // `parentIds` already means a root.
        if (!j.is_string() || j.get<std::string>().empty())
            ctx.Fail("expected the id of the parent object or null, found " + Describe(j));
        file.parentIds[i] = j.get<std::string>();
    });
}

// Each object's parent as an index into the file, -1 for a root.
std::vector<long> ResolveParents(const FileObjects& file, ReadContext& ctx) {
    std::vector<long> parentIndex(file.made.size(), -1);
    for (size_t i = 0; i < file.made.size(); ++i) {
        if (file.parentIds[i].empty()) continue;
        auto it = file.indexOf.find(file.parentIds[i]);
        if (it == file.indexOf.end()) {
            // The context already stands at "objects", so a fault in the fourth object is reported
            // at /objects/3/parent.
            ReadContext::Scope a(ctx, std::to_string(i)), b(ctx, "parent");
            ctx.Fail("reference to nothing: no object with id '" + file.parentIds[i] + "'");
        }
        parentIndex[i] = static_cast<long>(it->second);
    }
    return parentIndex;
}

// Before anything is re-parented. One walk up per object, each object visited once:
// 1 = on the current walk, 2 = known to reach a root.
void RefuseParentCycles(const FileObjects& file, const std::vector<long>& parentIndex, ReadContext& ctx) {
    std::vector<char> state(file.made.size(), 0);
    for (size_t i = 0; i < file.made.size(); ++i) {
        long at = static_cast<long>(i);
        // The walk ends in one of three ways: past a root (-1), at an object from an earlier walk
        // (2), or at an object of this same walk (1), which is a cycle.
        while (at >= 0 && state[static_cast<size_t>(at)] == 0) {
            state[static_cast<size_t>(at)] = 1;
            at = parentIndex[static_cast<size_t>(at)];
        }
        // With A's parent B, B's parent C and C's parent B, the walk from A marks all three and
        // comes back to B. The chain then starts at B and reads "B -> C -> B"; A only leads into
        // the cycle and is left out. An object that is its own parent gives "A -> A".
        if (at >= 0 && state[static_cast<size_t>(at)] == 1) {
            const size_t first = static_cast<size_t>(at);
            std::string chain = file.made[first]->id;
            for (size_t c = static_cast<size_t>(parentIndex[first]);;
                 c = static_cast<size_t>(parentIndex[c])) {
                chain += " -> " + file.made[c]->id;
                if (c == first) break;
            }
            ReadContext::Scope a(ctx, std::to_string(first)), b(ctx, "parent");
            ctx.Fail("expected a parent outside the object's own children, found the parent cycle " + chain);
        }
        // Walks the same path again to mark it as reaching a root, so later walks stop on meeting
        // it. Each object is marked once in either pass, which keeps the whole check linear even
        // for one long chain.
        for (long c = static_cast<long>(i); c >= 0 && state[static_cast<size_t>(c)] == 1;
             c = parentIndex[static_cast<size_t>(c)])
            state[static_cast<size_t>(c)] = 2;
    }
}

// In file order: that is their order of waking and updating.
void ReadBehaviours(const json& list, const FileObjects& file, ReadContext& ctx) {
    for (size_t i = 0; i < file.made.size(); ++i) {
        // find() can be used directly, as ReadObject has already refused any element that is not
        // an object.
        auto listAt = list[i].find("behaviours");
        if (listAt == list[i].end()) continue;
        ReadContext::Scope objectScope(ctx, std::to_string(i)), behavioursScope(ctx, "behaviours");
        if (!listAt->is_array())
            ctx.Fail("expected a list of behaviours, found " + std::string(listAt->type_name()));
        for (size_t k = 0; k < listAt->size(); ++k) {
            ReadContext::Scope behaviourScope(ctx, std::to_string(k));
            const json& b = (*listAt)[k];
            if (!b.is_object()) ctx.Fail("expected a behaviour object, found " + std::string(b.type_name()));
            const BehaviourRegistry::Entry* entry = ReadTypeEntry<SceneBehaviour>(b, ctx, "behaviour");
            // "type" and "enabled" belong to every behaviour and are handled here. They are passed
            // on as reserved names because they are not fields of the behaviour's own type.
            bool enabled = true;
            auto enabledIt = b.find("enabled");
            if (enabledIt != b.end()) {
                ReadContext::Scope s(ctx, "enabled");
                reflect::ReadValue(enabled, *enabledIt, ctx);
            }
            // The behaviour is attached first and filled afterwards, so if a field fails to read,
            // it is already part of the scene and goes with it.
            SceneBehaviour* behaviour = file.made[i]->Attach(entry->create());
            behaviour->enabled = enabled;
            // Read in place: a copy of the JSON would be as deep as the content is hostile.
            entry->readReserving(*behaviour, b, ctx, {"type", "enabled"});
        }
    }
}

} // namespace

// Fills `scene` in passes: objects, parent links, then behaviours. References are not resolved
// here; the caller must call ctx.ResolveReferences() afterwards, once it is ready for other files
// to lead back to this one.
void AssetDatabase::BuildObjects(Scene& scene, const json& doc, ReadContext& ctx,
                                 std::unordered_map<std::string, SceneObject*>& byId) {
    if (!doc.is_object())
        ctx.Fail("expected an object {\"objects\": [...]}, found " + std::string(doc.type_name()));
    RejectUnknownKeys(doc, {"objects"}, "a scene file", ctx);
    auto listIt = doc.find("objects");
    if (listIt == doc.end()) ctx.Fail("expected \"objects\": the list of scene objects");
    ReadContext::Scope objectsScope(ctx, "objects");
    const json& list = *listIt;
    if (!list.is_array())
        ctx.Fail("expected a list of scene objects, found " + std::string(list.type_name()));

    // Objects first, so parents and references may point anywhere in the file.
    FileObjects file;
    // Sized up front, because ReadObject writes by index and does not append.
    file.made.resize(list.size(), nullptr);
    file.parentIds.resize(list.size());
    for (size_t i = 0; i < list.size(); ++i) {
        ReadContext::Scope objectScope(ctx, std::to_string(i));
        ReadObject(scene, list[i], i, ctx, file, byId);
    }

    // Parents, once every id is known; the whole hierarchy is linked in one go.
    const std::vector<long> parentIndex = ResolveParents(file, ctx);
    RefuseParentCycles(file, parentIndex, ctx);
    std::vector<std::pair<SceneObject*, SceneObject*>> links;
    for (size_t i = 0; i < file.made.size(); ++i)
        if (parentIndex[i] >= 0)
            links.emplace_back(file.made[i], file.made[static_cast<size_t>(parentIndex[i])]);
    // Linking comes after the cycle check, so the scene is only ever given a hierarchy in which
    // each object leads up to a root.
    scene.LinkParents(links);

    ReadBehaviours(list, file, ctx);
}

// The lookup keeps a reference to `byId`, so the map must outlive the returned context. Both
// callers declare the map first for that reason.
ReadContext AssetDatabase::ObjectFileContext(const std::string& key,
                                             std::unordered_map<std::string, SceneObject*>& byId) {
    ReadContext ctx;
    ctx.file = key;
    ctx.assets = this;
    ctx.findObject = [&byId](const std::string& id) -> SceneObject* {
        auto it = byId.find(id);
        return it == byId.end() ? nullptr : it->second;
    };
    return ctx;
}

// Scenes are not cached: each call reads the file again and returns a new scene owned by the
// caller. Templates and data assets it refers to do stay cached if the load succeeds.
std::unique_ptr<Scene> AssetDatabase::LoadScene(const std::string& name) {
    if (name.empty()) throw ContentError("scenes/", "", "expected a scene name, found an empty string");
    const std::string key = AssetKey("scenes/" + name + ".json");
    auto scene = std::make_unique<Scene>(name, true);
    // Nobody wakes until every reference is wired; on an error the scene goes without waking at all.
    scene->BeginBatch();
    Transaction([&] {
        const json doc = ReadJson(key);
        std::unordered_map<std::string, SceneObject*> byId;
        ReadContext ctx = ObjectFileContext(key, byId);
        ReadingScope readingScope(reading, ctx);
        BuildObjects(*scene, doc, ctx, byId);
        ctx.ResolveReferences();
        return true;
    });
    // Outside the load: what Awake does is no longer the loader's to undo.
    scene->EndBatch();
    return scene;
}

SceneObject* AssetDatabase::LoadTemplate(const std::string& path) {
    const std::string key = AssetKey(path);
    // A hit may be a template whose own load is still under way, when references form a loop. Its
    // root is then valid to point to, though its references are not all resolved yet.
    if (auto it = templates.find(key); it != templates.end()) return it->second.root;
    return Transaction([&] {
        // The file is read before its own context goes on the stack, so a missing file or one of
        // the wrong kind is reported at the field that refers to it.
        const json doc = ReadJson(key);
        if (doc.is_object() && doc.contains("type") && !doc.contains("objects"))
            FailAt(key, "expected a template, but '" + key + "' is a data asset file");
        std::unordered_map<std::string, SceneObject*> byId;
        ReadContext ctx = ObjectFileContext(key, byId);
        ReadingScope readingScope(reading, ctx);
        auto scene = std::make_unique<Scene>(key, false);
        BuildObjects(*scene, doc, ctx, byId);
        const std::vector<SceneObject*> roots = scene->Roots();
        if (roots.size() != 1) {
            ReadContext::Scope s(ctx, "objects");
            ctx.Fail("expected exactly one root object in a template, found " + std::to_string(roots.size()));
        }
        // Cached before its references resolve: a chain of templates that leads back here meets this root.
        SceneObject* root = roots.front();
        // The cache entry takes over the scene and with it the root. Moving the unique_ptr does
        // not move the scene, so `root` stays valid.
        templates[key] = TemplateEntry{std::move(scene), root};
        addedTemplates.push_back(key);
        ctx.ResolveReferences();
        return root;
    });
}

// Normalises the path as AssetKey does but skips its checks, so this query neither loads anything
// nor reports a malformed path.
bool AssetDatabase::IsTemplateCached(const std::string& path) const {
    return templates.count(std::filesystem::path(path).lexically_normal().generic_string()) > 0;
}

// --- data assets and resources ----------------------------------------------------------------

DataAsset* AssetDatabase::LoadDataAsset(const std::string& path) {
    const std::string key = AssetKey(path);
    if (auto it = assets.find(key); it != assets.end()) return it->second.get();
    // A registered extension takes the file away from the JSON route. The lookup is by exact text
    // with the leading dot, as extension() returns it: "clips/walk.xyz" looks for ".xyz".
    if (auto loader = FileLoaders().find(std::filesystem::path(key).extension().string());
        loader != FileLoaders().end())
        return LoadFileAsset(key, loader->second);
    return Transaction([&]() -> DataAsset* {
        const json doc = ReadJson(key);
        if (doc.is_object() && !doc.contains("type") && doc.contains("objects"))
            FailAt(key, "expected a data asset, but '" + key + "' is a scene or template file");
        ReadContext ctx;
        ctx.file = key;
        ctx.assets = this;
        ReadingScope readingScope(reading, ctx);
        if (!doc.is_object())
            ctx.Fail("expected a data asset {\"type\": ..., fields}, found " + std::string(doc.type_name()));
        const DataAssetRegistry::Entry* entry = ReadTypeEntry<DataAsset>(doc, ctx, "data asset");
        // The object lives on the heap, so `asset` stays valid when ownership moves into the map
        // and when the map grows.
        std::unique_ptr<DataAsset> made = entry->create();
        DataAsset* asset = made.get();
        asset->name = Stem(key);
        asset->assetPath = key;
        // Cached before its fields are read, so references that lead back here meet this object.
        assets[key] = std::move(made);
        addedAssets.push_back(key);
        entry->read(*asset, doc, ctx);
        // Has to follow the reading of the fields, which is what fills the curve.
        if (auto* curve = dynamic_cast<CurveAsset*>(asset)) curve->curve.Sort();
        ctx.ResolveReferences();
        return asset;
    });
}

std::unordered_map<std::string, AssetDatabase::FileLoader>& AssetDatabase::FileLoaders() {
    // A static inside the function exists from its first use, so loaders can be registered before
    // any database is made. All databases share the table.
    static std::unordered_map<std::string, FileLoader> loaders;
    return loaders;
}

void AssetDatabase::RegisterFileLoader(std::string extension, FileLoader loader) {
    // Registering an extension again replaces its loader; assets already cached are not affected.
    FileLoaders()[std::move(extension)] = loader;
}

DataAsset* AssetDatabase::LoadFileAsset(const std::string& key, FileLoader loader) {
    const std::string text = ReadFile(key);
    const std::vector<std::uint8_t> bytes(text.begin(), text.end());
    std::unique_ptr<DataAsset> made;
    try {
        made = loader(bytes, key);
    } catch (const std::invalid_argument& e) {
        // A loader reports bad content with std::invalid_argument; here it becomes a ContentError
        // that names the file, like every other content fault.
        throw ContentError(key, "", e.what());
    }
    made->name = Stem(key);
    made->assetPath = key;
    DataAsset* asset = made.get();
    // Cached only after the loader has succeeded, so a failing file leaves nothing behind and
    // needs no transaction of its own.
    assets[key] = std::move(made);
    // Part of the outermost load, so a failure elsewhere in it drops this too.
    if (loadDepth > 0) addedAssets.push_back(key);
    return asset;
}

bool AssetDatabase::IsDataAssetCached(const std::string& path) const {
    return assets.count(std::filesystem::path(path).lexically_normal().generic_string()) > 0;
}

// The name has neither folder nor extension: "ui/theme" means resources/ui/theme.json. A missing
// file gives null, but a file that exists with bad content still throws.
DataAsset* AssetDatabase::LoadResource(const std::string& name) {
    if (name.empty()) FailAt("resources/", "expected a resource name, found an empty string");
    const std::string key = AssetKey("resources/" + name + ".json");
    if (auto it = assets.find(key); it != assets.end()) return it->second.get();
    std::error_code ec;
    if (!std::filesystem::is_regular_file(folder / key, ec)) return nullptr;
    return LoadDataAsset(key);
}

// Reads nothing yet. The load runs at the next CompletePendingRequests, or sooner if asset() is
// called; the request and the pending list share one state, so either way both see the result.
ResourceRequest AssetDatabase::LoadAsync(const std::string& name) {
    ResourceRequest request;
    request.state = std::make_shared<ResourceRequest::State>();
    request.state->name = name;
    request.state->database = this;
    pending.push_back(request.state);
    return request;
}

void AssetDatabase::Complete(ResourceRequest::State& request) {
    // A request already forced by asset() is still in the pending list, and this check keeps it
    // from being loaded twice.
    if (request.done) return;
    try {
        request.asset = LoadResource(request.name);
        if (!request.asset)
            request.error =
                "no resource '" + request.name + "' (expected assets/resources/" + request.name + ".json)";
    } catch (const ContentError& e) {
        // A content error is kept in the request instead of thrown, so one bad resource does not
        // stop the others in the same batch.
        request.asset = nullptr;
        request.error = e.what();
    }
    request.done = true;
}

void AssetDatabase::CompletePendingRequests() {
    std::vector<std::shared_ptr<ResourceRequest::State>> now;
    // The list is emptied before the work starts, so a request added during the loop waits for the
    // next call and cannot invalidate the iteration.
    now.swap(pending);
    for (auto& request : now)
        Complete(*request);
}

bool ResourceRequest::isDone() const {
    // A default-made request has no state and counts as done, so a loop that waits on it ends.
    return !state || state->done;
}

DataAsset* ResourceRequest::asset() {
    if (!state) return nullptr;
    // Asking before the load is done completes it on the spot, blocking the caller. Once the
    // database has closed, the request is already done and this returns null.
    if (!state->done && state->database) state->database->Complete(*state);
    return state->asset;
}

const std::string& ResourceRequest::error() const {
    static const std::string none;
    return state ? state->error : none;
}

const std::string& ResourceRequest::name() const {
    static const std::string none;
    return state ? state->name : none;
}

// --- engine and project -----------------------------------------------------------------------

void AssetDatabase::InstallSceneFactory(Engine& engine) {
    std::weak_ptr<AssetDatabase*> database = self;
    engine.sceneFactory = [database](const std::string& name) -> std::unique_ptr<Scene> {
        // The lock fails once the database is destroyed, and the engine then gets no scene instead
        // of a call through a stale address.
        auto alive = database.lock();
        return alive ? (*alive)->LoadScene(name) : nullptr;
    };
}

void AssetDatabase::InstallResourceRequests(Engine& engine) {
    std::weak_ptr<AssetDatabase*> database = self;
    // Each call adds one more callback, so install this once per engine. The callback stays in the
    // engine's list after the database is gone and then does nothing.
    engine.frameStart.push_back([database] {
        if (auto alive = database.lock()) (*alive)->CompletePendingRequests();
    });
}

void AssetDatabase::LoadProject() {
    const std::string key = "project.json";
    std::error_code ec;
    // The project file is optional: without it the layer names and the frame rate stay as they
    // are.
    if (!std::filesystem::is_regular_file(folder / key, ec)) return;
    const json doc = ReadJson(key);
    ReadContext ctx;
    ctx.file = key;
    if (!doc.is_object()) ctx.Fail("expected an object {\"layers\": {...}, \"targetFrameRate\": ...}");
    RejectUnknownKeys(doc, {"layers", "targetFrameRate"}, "the project file", ctx);

    // The built-in names, then the project's; the table changes only if the whole file is good.
    std::array<std::string, 32> current, names;
    for (int i = 0; i < 32; ++i)
        current[static_cast<size_t>(i)] = Layers::LayerToName(i);
    // The built-in names can only be read by resetting the live table, so the names in use are
    // saved before and put back after. From there on a fault in the file leaves the table as it
    // was.
    Layers::ResetToDefaults();
    for (int i = 0; i < 32; ++i)
        names[static_cast<size_t>(i)] = Layers::LayerToName(i);
    for (int i = 0; i < 32; ++i)
        Layers::SetName(i, current[static_cast<size_t>(i)]);

    if (auto it = doc.find("layers"); it != doc.end()) {
        ReadContext::Scope s(ctx, "layers");
        if (!it->is_object())
            ctx.Fail("expected an object of layer numbers to names, found " + std::string(it->type_name()));
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            ReadContext::Scope e(ctx, entry.key());
            const std::string& number = entry.key();
            int layer = -1;
            // On failure from_chars leaves `layer` at -1, so text and numbers too large for an int
            // are refused below. "8x" does parse as 8, but is caught because "8" does not equal
            // it.
            std::from_chars(number.data(), number.data() + number.size(), layer);
            // One spelling per layer ("8", not "08"), so two keys never name the same layer.
            if (layer < 0 || layer > 31 || std::to_string(layer) != number)
                ctx.Fail("expected a layer number from 0 to 31 as the key, found '" + number + "'");
            if (!entry.value().is_string() || entry.value().get<std::string>().empty())
                ctx.Fail("expected a layer name, found " + Describe(entry.value()));
            names[static_cast<size_t>(layer)] = entry.value().get<std::string>();
        }
        // Checked against the finished table in a second pass, so two layers may swap names
        // whatever order the file lists them in. The first pass has vetted each key, so stoi
        // cannot throw here.
        for (auto entry = it->begin(); entry != it->end(); ++entry) {
            const size_t layer = static_cast<size_t>(std::stoi(entry.key()));
            for (size_t other = 0; other < names.size(); ++other)
                if (other != layer && names[other] == names[layer]) {
                    ReadContext::Scope e(ctx, entry.key());
                    ctx.Fail("expected a unique layer name, but '" + names[layer] + "' is also layer " +
                             std::to_string(other));
                }
        }
    }
    // Starts from the rate in use, which is thus kept when the file does not give one.
    int frameRate = Time::targetFrameRate;
    if (auto it = doc.find("targetFrameRate"); it != doc.end()) {
        ReadContext::Scope s(ctx, "targetFrameRate");
        reflect::ReadInteger(frameRate, *it, ctx);
        if (frameRate == 0 || frameRate < -1)
            ctx.Fail("expected a positive frame rate or -1 (as fast as the platform paces frames)");
    }
    // Nothing below reads the file any more, so names and frame rate are applied together after
    // the last check.
    for (int i = 0; i < 32; ++i)
        Layers::SetName(i, names[static_cast<size_t>(i)]);
    Time::targetFrameRate = frameRate;
}

} // namespace platform
