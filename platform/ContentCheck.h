// The start-up check of the content folder as files, before any reader looks at what they mean:
// every JSON file parses, every picture is a whole PNG (a sane header, every chunk present with
// its checksum) and every sound is whole (its header and chunk sizes agree with the file). A file
// of another kind is not read by the game and not checked; notes (*.md) are not content.
//
// Cost: each file is read once; nothing is decoded (pictures wait for the scene that shows them).
// A few tens of milliseconds for the shipped content.
#pragma once

#include <string>

namespace cf {

class ContentCheck {
public:
    // The files under Application::contentPath(), in name order. False at the first broken
    // file, with one line in `error`: "Content/<file>: <what is wrong>".
    static bool CheckFiles(std::string* error);
    // One file; `shown` names it in the line.
    static bool CheckFile(const std::string& path, const std::string& shown, std::string* error);
};

}  // namespace cf
