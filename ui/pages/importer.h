#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "picture_import.h"

class QWidget;

namespace kavelo::ui {

// What writing an import into the open installation ended with.
struct ImportOutcome {
    std::int32_t written = 0;   // pictures written
    std::string backupName;     // the backup made before the first byte; empty when nothing was written
    std::string failure;        // why nothing was written; empty on success
};

// Writes checked pictures into the installation the window has open. The
// window lets go of its archives (Windows refuses to replace an open
// index), the import is written with its backup and index swap, and the
// folder is opened again with the pages showing what they showed.
class Importer {
public:
    using Done = std::function<void(const ImportOutcome& outcome)>;
    virtual ~Importer() = default;

    // The root of the game folder open now, under which the plan resolves
    // its files.
    virtual std::filesystem::path gameRoot() const = 0;
    // Starts writing plan; done is called on the GUI thread once the folder
    // is open again, or at once with the failure while a batch or another
    // import runs (nothing done then).
    virtual void Write(QWidget* owner, ImportPlan plan, Done done) = 0;
};

}  // namespace kavelo::ui
