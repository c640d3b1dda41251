// The checks the action and map-list loaders share, over the shared content reader. A fault is one line
//   "Content/actions/training.json: warrior.TrainingTime: must be at least 0"
// naming the file and the key, the same form the unit files use ("(file)" as the key when the
// file itself is missing or not JSON). The loaders work inside Run, which catches the first
// fault; nothing escapes it.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/Math.h"

class ActionContentReader {
public:
    // `relative` is under the content folder ("actions/training.json"); messages name it
    // "Content/<relative>".
    explicit ActionContentReader(std::string relative);

    const std::string& file() const { return m_file; }

    // Reads the file and hands its JSON to `body`. False with the fault's line in `error`.
    bool Run(const std::function<void(const nlohmann::json&)>& body, std::string* error) const;

    // Stops the reading with a fault at `key`.
    [[noreturn]] static void Fail(const std::string& key, const std::string& what);

    static const nlohmann::json& Require(const nlohmann::json& obj, const std::string& key,
                                         const std::string& path);
    static const nlohmann::json& RequireObject(const nlohmann::json& obj, const std::string& key,
                                               const std::string& path);
    static void RejectUnknownKeys(const nlohmann::json& obj, const std::set<std::string>& allowed,
                                  const std::string& prefix);
    static int ReadInt(const nlohmann::json& v, const std::string& path, int min, int max);
    static float ReadFloat(const nlohmann::json& v, const std::string& path, float min, float max);
    static std::string ReadText(const nlohmann::json& v, const std::string& path);
    static cf::Vector2 ReadPoint(const nlohmann::json& v, const std::string& path);
    // [x, y] or [x, y, z] of whole numbers; z is 0 when left out.
    static cf::IntVec3 ReadCells(const nlohmann::json& v, const std::string& path);

private:
    std::string m_relative;
    std::string m_file;
};
