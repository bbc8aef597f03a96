/*
 * Indexes a zip once, by bare file name, and then serves sprites, sounds, clips and animators from
 * it by that name. The constructor fills the name maps; a getter goes through Lookup to ReadIndex,
 * which unpacks the entry anew on each call, and the animation getters then parse the JSON.
 * Failures end as an empty optional. One archive at a time can be installed as the current one,
 * through a pointer that does not own it.
 */
#include "engine/asset_archive.h"

#include <zip.h>

#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/world.h"

namespace engine {

namespace {

// Not owned: SetCurrent frees nothing, and the destructor resets this when the current archive
// dies.
AssetArchive* gCurrent = nullptr;

// Splits at the last slash and the last dot: "art/ui/dice.1.png" gives stem "dice.1", ext "png"
// and dir "art/ui". Without a slash or a dot the matching part is empty.
std::string Stem(const std::string& entry, std::string* ext, std::string* dir) {
    size_t slash = entry.rfind('/');
    std::string file = slash == std::string::npos ? entry : entry.substr(slash + 1);
    *dir = slash == std::string::npos ? std::string{} : entry.substr(0, slash);
    size_t dot = file.rfind('.');
    *ext = dot == std::string::npos ? std::string{} : file.substr(dot + 1);
    return dot == std::string::npos ? file : file.substr(0, dot);
}

bool EndsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Two numbers are enough, [2, 3] giving {2, 3, 0}; anything shorter or not an array gives the
// fallback. An element that is not a number throws, which the callers of ReadClip catch.
Vec3 ReadVec(const nlohmann::json& j, Vec3 fallback) {
    if (!j.is_array() || j.size() < 2) return fallback;
    return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.0f};
}

// Throws a json exception on a value of the wrong type or a clip that is not an object. The
// contains checks matter, since operator[] on a const json must not be given an absent key. Keys
// stay in file order.
AnimationState ReadClip(const nlohmann::json& j) {
    AnimationState s;
    if (j.contains("sprites"))
        for (const auto& n : j["sprites"]) s.sprites.push_back(n.get<std::string>());
    s.framesPerSecond = j.value("fps", 12.0f);
    s.loop = j.value("loop", true);
    if (j.contains("keys"))
        for (const auto& k : j["keys"]) {
            AnimationKey key;
            key.time = k.value("time", 0.0f);
            if (k.contains("scale")) key.scale = ReadVec(k["scale"], key.scale);
            if (k.contains("rotation")) key.rotation = ReadVec(k["rotation"], key.rotation);
            s.keys.push_back(key);
        }
    return s;
}

}  // namespace

AssetArchive* AssetArchive::Current() {
    return gCurrent;
}
void AssetArchive::SetCurrent(AssetArchive* a) {
    gCurrent = a;
}

std::unique_ptr<AssetArchive> AssetArchive::Open(const std::string& path) {
    int err = 0;
    zip* z = zip_open(path.c_str(), ZIP_RDONLY, &err);
    if (!z) {
        zip_error_t ze;
        // No zip handle exists after a failed open, so the message has to be built from the bare
        // error code.
        zip_error_init_with_code(&ze, err);
        log::Error("asset archive \"{}\" not opened: {}", path, zip_error_strerror(&ze));
        zip_error_fini(&ze);
        return nullptr;
    }
    return std::unique_ptr<AssetArchive>(new AssetArchive(path, z));
}

// Takes over the zip handle, which the destructor closes. Names are keyed without their folder, so
// of "ui/a.png" and "board/a.png" the entry with the higher index is kept under "a"; a wav and an
// ogg of one name share a key in the same way.
AssetArchive::AssetArchive(std::string path, zip* z) : path_(std::move(path)), zip_(z) {
    int64_t n = zip_get_num_entries(zip_, 0);
    for (int64_t i = 0; i < n; ++i) {
        const char* raw = zip_get_name(zip_, i, 0);
        if (!raw) continue;
        std::string entry = raw, ext, dir;
        // A name ending in a slash is a folder entry and has no data.
        if (EndsWith(entry, "/")) continue;
        std::string stem = Stem(entry, &ext, &dir);
        // Extensions are matched in lower case only. JSON counts by its immediate folder:
        // "x/animations/a.json" is taken, "x/animations/old/a.json" is not.
        if (ext == "png")
            sprites_[stem] = i;
        else if (ext == "wav" || ext == "ogg")
            sounds_[stem] = i;
        else if (ext == "json" && (dir == "animations" || EndsWith(dir, "/animations")))
            animations_[stem] = i;
        else if (ext == "json" && (dir == "animators" || EndsWith(dir, "/animators")))
            animators_[stem] = i;
    }
    if (auto manifest = Read("manifest.json")) {
        // The last argument turns exceptions off: bad JSON gives a discarded value, which fails
        // is_object and is logged below. An archive with no manifest skips this block and lists no
        // templates.
        auto j = nlohmann::json::parse(manifest->begin(), manifest->end(), nullptr, false);
        if (j.is_object() && j.contains("templates") && j["templates"].is_array()) {
            for (const auto& t : j["templates"])
                if (t.is_string()) templates_.insert(t.get<std::string>());
        } else {
            log::Error("asset archive \"{}\": manifest.json is not readable", path_);
        }
    }
    log::Info("asset archive \"{}\": {} sprites, {} sounds, {} animations, {} templates", path_,
              sprites_.size(), sounds_.size(), animations_.size() + animators_.size(),
              templates_.size());
}

AssetArchive::~AssetArchive() {
    if (gCurrent == this) gCurrent = nullptr;
    // Closes the zip without writing anything back.
    zip_discard(zip_);
}

// Gives the whole entry or nothing. An empty entry answers an empty vector, not none.
std::optional<AssetArchive::Bytes> AssetArchive::ReadIndex(int64_t index) const {
    zip_stat_t st;
    if (zip_stat_index(zip_, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return std::nullopt;
    zip_file_t* f = zip_fopen_index(zip_, index, 0);
    if (!f) return std::nullopt;
    Bytes out(st.size);
    int64_t got = st.size ? zip_fread(f, out.data(), st.size) : 0;
    zip_fclose(f);
    // Signed comparison, so the -1 of a failed read and a short read are both refused.
    if (got != static_cast<int64_t>(st.size)) return std::nullopt;
    return out;
}

// Needs the exact full name and, unlike Lookup, logs nothing when the entry is absent.
std::optional<AssetArchive::Bytes> AssetArchive::Read(const std::string& entry) const {
    int64_t i = zip_name_locate(zip_, entry.c_str(), 0);
    if (i < 0) return std::nullopt;
    return ReadIndex(i);
}

std::optional<AssetArchive::Bytes> AssetArchive::Lookup(const std::map<std::string, int64_t>& index,
                                                        const std::string& name,
                                                        const char* kind) const {
    auto it = index.find(name);
    if (it == index.end()) {
        log::Error("asset archive: no {} named \"{}\"", kind, name);
        return std::nullopt;
    }
    auto bytes = ReadIndex(it->second);
    if (!bytes) log::Error("asset archive: {} \"{}\" could not be read", kind, name);
    return bytes;
}

std::optional<AssetArchive::Bytes> AssetArchive::SpriteData(const std::string& name) const {
    return Lookup(sprites_, name, "sprite");
}

std::optional<AssetArchive::Bytes> AssetArchive::SoundData(const std::string& name) const {
    return Lookup(sounds_, name, "sound");
}

// Needs both the manifest's listing and a current world that has the template; having no world
// counts as not registered.
std::optional<std::string> AssetArchive::Template(const std::string& name) const {
    if (!templates_.count(name)) {
        log::Error("asset archive: no template named \"{}\"", name);
        return std::nullopt;
    }
    World* w = World::Current();
    if (!w || !w->HasTemplate(name)) {
        log::Error("asset archive: template \"{}\" is listed but not registered", name);
        return std::nullopt;
    }
    return name;
}

std::optional<AnimationState> AssetArchive::Animation(const std::string& name) const {
    auto bytes = Lookup(animations_, name, "animation");
    if (!bytes) return std::nullopt;
    auto j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!j.is_object()) {
        log::Error("asset archive: animation \"{}\" is not a JSON object", name);
        return std::nullopt;
    }
    try {
        return ReadClip(j);
    } catch (const nlohmann::json::exception& e) {
        log::Error("asset archive: animation \"{}\": {}", name, e.what());
        return std::nullopt;
    }
}

// One bad clip throws out of the loop and drops the whole animator. An empty "states" object is
// accepted and gives an empty map.
std::optional<std::map<std::string, AnimationState>> AssetArchive::Animator(
    const std::string& name) const {
    auto bytes = Lookup(animators_, name, "animator");
    if (!bytes) return std::nullopt;
    auto j = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!j.is_object() || !j.contains("states") || !j["states"].is_object()) {
        log::Error("asset archive: animator \"{}\" has no states", name);
        return std::nullopt;
    }
    try {
        std::map<std::string, AnimationState> states;
        for (auto it = j["states"].begin(); it != j["states"].end(); ++it)
            states[it.key()] = ReadClip(it.value());
        return states;
    } catch (const nlohmann::json::exception& e) {
        log::Error("asset archive: animator \"{}\": {}", name, e.what());
        return std::nullopt;
    }
}

// Sorted by name, since that is the map's order.
std::vector<std::string> AssetArchive::SpriteNames() const {
    std::vector<std::string> out;
    for (const auto& [n, i] : sprites_) out.push_back(n);
    return out;
}

}  // namespace engine
