// The edit command: the show editor's window on a show source.
#pragma once

#include <filesystem>
#include <iosfwd>

namespace tarnwick {

struct EditOptions {
    std::filesystem::path show;
    std::filesystem::path music = "Tarnwick.ogg";
    bool noMusic = false;
};

// Opens the editor until its window is closed. Returns the exit code: 1,
// with the message on err, when the source does not compile or no window
// opens.
int editCommand(const EditOptions& options, std::ostream& err);

}  // namespace tarnwick
