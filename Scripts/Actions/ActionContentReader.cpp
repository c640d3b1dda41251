/*
 * Gives the loaders their reading checks: Run opens one content file and hands its JSON to a
 * callback, which pulls values out through the static functions. Those take a value's full path
 * beside the value, so that a fault can name the exact spot. Many forward straight to the shared
 * reader; the float range, the object tests and the cell list are decided here.
 */
#include "Actions/ActionContentReader.h"

#include <sstream>

#include "platform/ContentReader.h"

using nlohmann::json;
namespace content = cf::content;

namespace {
// Streaming drops trailing zeros, so a limit of 0.5 reads "0.5" in a message where std::to_string
// would give "0.500000".
std::string Number(float f) {
    std::ostringstream out;
    out << f;
    return out.str();
}
}  // namespace

ActionContentReader::ActionContentReader(std::string relative)
    : m_relative(std::move(relative)), m_file("Content/" + m_relative) {}

bool ActionContentReader::Run(const std::function<void(const json&)>& body,
                              std::string* error) const {
    return cf::ContentReader::InContent(m_relative).Read(body, error);
}

void ActionContentReader::Fail(const std::string& key, const std::string& what) {
    content::Fail(key, what);
}

// `key` is what gets looked up in `obj`; `path` only labels the fault.
const json& ActionContentReader::Require(const json& obj, const std::string& key,
                                         const std::string& path) {
    // A list or a number where a record belongs says so, instead of "missing".
    if (!obj.is_object()) Fail(path, "must be an object");
    return content::Require(obj, key, path);
}

// Both the parent and the value found must be objects, and either fault is reported under the same
// `path`.
const json& ActionContentReader::RequireObject(const json& obj, const std::string& key,
                                               const std::string& path) {
    const json& v = Require(obj, key, path);
    if (!v.is_object()) Fail(path, "must be an object");
    return v;
}

void ActionContentReader::RejectUnknownKeys(const json& obj, const std::set<std::string>& allowed,
                                            const std::string& prefix) {
    content::RejectUnknownKeys(obj, allowed, prefix);
}

int ActionContentReader::ReadInt(const json& v, const std::string& path, int min, int max) {
    return content::ReadInt(v, path, min, max);
}

float ActionContentReader::ReadFloat(const json& v, const std::string& path, float min, float max) {
    const float f = content::ReadNumber(v, path);
    // Both limits are themselves accepted.
    if (f < min || f > max) Fail(path, "must be from " + Number(min) + " to " + Number(max));
    return f;
}

std::string ActionContentReader::ReadText(const json& v, const std::string& path) {
    return content::ReadText(v, path);
}

cf::Vector2 ActionContentReader::ReadPoint(const json& v, const std::string& path) {
    return content::ReadPoint(v, path);
}

cf::IntVec3 ActionContentReader::ReadCells(const json& v, const std::string& path) {
    // Must come before the loop, as c has room for three numbers only. [3, 2] gives {3, 2, 0}.
    if (!v.is_array() || v.size() < 2 || v.size() > 3) Fail(path, "must be [x, y] or [x, y, z]");
    constexpr int kFar = 1000;
    int c[3] = {0, 0, 0};
    for (size_t i = 0; i < v.size(); ++i)
        c[i] = ReadInt(v[i], path + "[" + std::to_string(i) + "]", -kFar, kFar);
    return {c[0], c[1], c[2]};
}
