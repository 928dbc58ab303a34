#pragma once

#include <memory>
#include <utility>

#include "animation.h"
#include "archive_table.h"

namespace kavelo::viewer {

// One opening of a game folder: its archive files and the animations read
// from them. It never changes once made; everything that reads the files,
// on any thread, holds it by a shared pointer, so that opening another
// folder makes a new one and the files of this one close only when its
// last reader lets go.
class Installation {
public:
    // Nothing open.
    Installation() = default;
    // Takes over the files opened in table.
    explicit Installation(ArchiveTable&& table) : table_(std::move(table)) {}
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    const ArchiveTable& table() const { return table_; }
    // Animation loads may run on several threads at once; the hidden-palette
    // list it keeps belongs to these files.
    AnimationLibrary& animations() const { return animations_; }

private:
    ArchiveTable table_;
    mutable AnimationLibrary animations_{table_};
};

using InstallationPtr = std::shared_ptr<const Installation>;

// An installation with nothing open, for pages before the first folder.
inline InstallationPtr NoInstallation() {
    static const InstallationPtr none = std::make_shared<const Installation>();
    return none;
}

}  // namespace kavelo::viewer
