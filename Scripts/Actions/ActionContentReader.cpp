#include "Actions/ActionContentReader.h"

#include <cmath>
#include <sstream>

#include "platform/Files.h"

using nlohmann::json;

namespace {
struct Fault {
    std::string key;
    std::string what;
};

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
    try {
        auto text = cf::FileSystem::ReadAllText(
            cf::FileSystem::Combine(cf::Application::contentPath(), m_relative));
        if (!text) Fail("(file)", "missing or unreadable");
        json j = json::parse(*text, nullptr, false);
        if (j.is_discarded()) Fail("(file)", "not valid JSON");
        body(j);
        return true;
    } catch (const Fault& f) {
        if (error) *error = m_file + ": " + f.key + ": " + f.what;
    } catch (const std::exception& e) {
        if (error) *error = m_file + ": (file): " + e.what();
    }
    return false;
}

void ActionContentReader::Fail(const std::string& key, const std::string& what) {
    throw Fault{key, what};
}

const json& ActionContentReader::Require(const json& obj, const std::string& key,
                                         const std::string& path) {
    if (!obj.is_object()) Fail(path, "must be an object");
    auto it = obj.find(key);
    if (it == obj.end()) Fail(path, "missing");
    return *it;
}

const json& ActionContentReader::RequireObject(const json& obj, const std::string& key,
                                               const std::string& path) {
    const json& v = Require(obj, key, path);
    if (!v.is_object()) Fail(path, "must be an object");
    return v;
}

void ActionContentReader::RejectUnknownKeys(const json& obj, const std::set<std::string>& allowed,
                                            const std::string& prefix) {
    for (auto& [key, value] : obj.items())
        if (!allowed.count(key)) Fail(prefix + key, "unknown key");
}

int ActionContentReader::ReadInt(const json& v, const std::string& path, int min, int max) {
    if (!v.is_number_integer()) Fail(path, "must be a whole number");
    long long n = v.get<long long>();
    if (n < min || n > max)
        Fail(path, "must be from " + std::to_string(min) + " to " + std::to_string(max));
    return static_cast<int>(n);
}

float ActionContentReader::ReadFloat(const json& v, const std::string& path, float min, float max) {
    if (!v.is_number()) Fail(path, "must be a number");
    float f = v.get<float>();
    if (!std::isfinite(f) || f < min || f > max)
        Fail(path, "must be from " + Number(min) + " to " + Number(max));
    return f;
}

std::string ActionContentReader::ReadText(const json& v, const std::string& path) {
    if (!v.is_string() || v.get<std::string>().empty()) Fail(path, "must be a non-empty text");
    return v.get<std::string>();
}

cf::Vector2 ActionContentReader::ReadPoint(const json& v, const std::string& path) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number())
        Fail(path, "must be [x, y]");
    return {v[0].get<float>(), v[1].get<float>()};
}

cf::Vector3Int ActionContentReader::ReadCells(const json& v, const std::string& path) {
    if (!v.is_array() || v.size() < 2 || v.size() > 3) Fail(path, "must be [x, y] or [x, y, z]");
    constexpr int kFar = 1000;
    int c[3] = {0, 0, 0};
    for (size_t i = 0; i < v.size(); ++i)
        c[i] = ReadInt(v[i], path + "[" + std::to_string(i) + "]", -kFar, kFar);
    return {c[0], c[1], c[2]};
}
