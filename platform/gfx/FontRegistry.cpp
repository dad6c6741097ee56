/*
 * Finds installed faces through fontconfig and adds font files at run time. Face lookups are
 * cached by the name asked, family checks query fontconfig every time, and the system family is
 * chosen once and kept. A registration clears both caches and bumps generation_; systemFamily()
 * compares generation_ to discard a stale answer. One mutex guards the caches and the fontconfig
 * calls. preload runs its work on a process-wide serial queue.
 */
#include <velk/gfx/FontRegistry.hpp>

#include <fontconfig/fontconfig.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <thread>

#include <velk/base/SerialQueue.hpp>
#include <velk/gfx/detail/FontMaps.hpp>

namespace velk::gfx {
namespace {

std::string stringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    // An absent property or a null string gives the empty string, so a face missing a name still
    // yields a FontFace.
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch || !value) return {};
    return reinterpret_cast<const char*>(value);
}

FontWeight weightOf(FcPattern* pattern) {
    double fcWeight = FC_WEIGHT_REGULAR;
    FcPatternGetDouble(pattern, FC_WEIGHT, 0, &fcWeight);
    // Converts fontconfig's weight to the OpenType scale and rounds to the nearest hundred; e.g.
    // FC_WEIGHT_BOLD becomes 700. The clamp to 100...900 makes the cast land on one of the
    // enumerators.
    double css = std::round(FcWeightToOpenTypeDouble(fcWeight) / 100) * 100;
    return static_cast<FontWeight>(static_cast<int>(std::clamp(css, 100.0, 900.0)));
}

FontFace faceOf(FcPattern* pattern) {
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(pattern, FC_SLANT, 0, &slant);
    // Any slant other than roman, oblique included, counts as italic.
    return {stringOf(pattern, FC_POSTSCRIPT_NAME), stringOf(pattern, FC_FULLNAME), stringOf(pattern, FC_FAMILY),
            weightOf(pattern), slant != FC_SLANT_ROMAN, stringOf(pattern, FC_FILE)};
}

// Faces whose `object` property equals `value` exactly (fontconfig's own comparison ignores case).
std::optional<FontFace> listExact(const char* object, const std::string& value) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, object, reinterpret_cast<const FcChar8*>(value.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_POSTSCRIPT_NAME, FC_WEIGHT, FC_SLANT, FC_FILE, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    std::optional<FontFace> found;
    // Stops at the first listed face with an exact match.
    for (int i = 0; set && i < set->nfont && !found; ++i) {
        // A face may carry several names (one per language); any of them may be the one asked for.
        FcChar8* name = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[i], object, n, &name) == FcResultMatch; ++n) {
            if (value == reinterpret_cast<const char*>(name)) {
                found = faceOf(set->fonts[i]);
                break;
            }
        }
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

}  // namespace

FontRegistry& FontRegistry::shared() {
    static FontRegistry registry;
    return registry;
}

std::optional<FontFace> FontRegistry::face(const std::string& name) const {
    if (name.empty()) return std::nullopt;
    std::lock_guard lock(mutex_);
    // Cached misses are returned here too, so a name that is not installed is not scanned for
    // again until a registration clears faces_.
    if (auto known = faces_.find(name); known != faces_.end()) return known->second;
    std::optional<FontFace> face = listExact(FC_POSTSCRIPT_NAME, name);
    if (!face) face = listExact(FC_FULLNAME, name);
    faces_.emplace(name, face);
    return face;
}

bool FontRegistry::hasFamily(const std::string& family) const {
    std::lock_guard lock(mutex_);
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    bool found = set && set->nfont > 0;
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

bool FontRegistry::registerFontFile(const std::string& path, base::Error* error) {
    auto fail = [&](std::string text) {
        if (error) *error = {"velk.gfx.font", 1, std::move(text)};
        return false;
    };
    struct stat info {};
    // Checked first, so a missing path or a directory fails with its own message before fontconfig
    // sees it.
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return fail("Font file not found: " + path);
    auto file = reinterpret_cast<const FcChar8*>(path.c_str());
    {
        std::lock_guard lock(mutex_);
        // Fontconfig accepts any file here; ask for its first face to tell fonts from the rest.
        int faces = 0;
        FcPattern* first = FcFreeTypeQuery(file, 0, nullptr, &faces);
        if (!first) return fail("Not a font file fontconfig can read: " + path);
        FcPatternDestroy(first);
        if (!FcConfigAppFontAddFile(nullptr, file)) return fail("Fontconfig could not add the font file: " + path);
        // A cached family and cached faces may now resolve differently, so both are dropped under
        // the same lock.
        systemFamily_.reset();
        faces_.clear();
        ++generation_;  // with the reset, so a family looked up meanwhile is not kept
    }
    return true;
}

std::string FontRegistry::systemFamily() const {
    unsigned seen;
    {
        std::lock_guard lock(mutex_);
        if (systemFamily_) return *systemFamily_;
        seen = generation_;
    }
    // The search runs outside the lock because hasFamily takes the same non-recursive mutex.
    std::string family = "sans-serif";
    for (const char* candidate : {"Inter", "DejaVu Sans"}) {
        if (hasFamily(candidate)) {
            family = candidate;
            break;
        }
    }
    std::lock_guard lock(mutex_);
    // A font registered while we looked may be the family: only an answer from the current fonts is kept.
    if (generation_ == seen) systemFamily_ = family;
    return family;
}

std::shared_future<void> FontRegistry::preload(std::function<std::vector<Font>()> fonts, std::thread::id owner,
                                               double scale) const {
    static base::SerialQueue queue("velk.fonts");
    auto done = std::make_shared<std::promise<void>>();
    std::shared_future<void> ready = done->get_future().share();
    // The promise is held by a shared pointer in the lambda, so it lives until the queued work
    // sets it.
    queue.async([this, owner, fonts = std::move(fonts), done, scale] {
        systemFamily();
        // Without a font list, only the default system font is prepared.
        detail::FontMaps::prepare(owner, fonts ? fonts() : std::vector<Font>{Font()}, scale);
        done->set_value();
    });
    return ready;
}

}  // namespace velk::gfx
