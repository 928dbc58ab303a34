#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "picture_import.h"

namespace kavelo {

// The folder of the backups under a game folder, and the lock file that
// keeps two imports (or an import and a restore) apart.
inline constexpr const char* kBackupFolder = "kavelo-backup";
inline constexpr const char* kLockFile = "kavelo-backup/lock";
inline constexpr const char* kManifestFile = "manifest.txt";
inline constexpr const char* kIndexCopyFile = "index.bin";

// The steps of writing an import, in order; the hook of WriteOptions runs
// after each. An interruption at any moment leaves an installation that
// opens with all the old pictures (until IndexReplaced) or all the new.
enum class WriteStep {
    Locked,            // the lock is held and the files are as read
    BackupWritten,     // the backup folder holds the old index and the data file's length
    DataWritten,       // the new records are in the data file, beyond every old record, on disk
    IndexWritten,      // the new index is in a temporary file beside the old one, on disk
    IndexReplaced,     // the new index has replaced the old one
};
inline constexpr int kWriteStepCount = static_cast<int>(WriteStep::IndexReplaced) + 1;

// Thrown by a test's hook to stand for the process dying at that point:
// the writer then leaves everything as it lies, as a crash would.
struct SimulatedCrash {};

struct WriteOptions {
    bool backup = true;                            // off only for a new installation (--out)
    std::function<void(WriteStep)> afterStep = {};  // progress, and the fault-injection point of the tests
};

struct WriteResult {
    std::int32_t written = 0;            // pictures written (the unchanged ones are not)
    std::string backupName;              // the backup's folder name under kavelo-backup; empty without one
};

// Writes a checked import into its installation: takes the lock, refuses
// an installation whose index or data file changed since the plan read
// them, writes the backup (the old index, the data file's old length), the
// records beyond the data file's end, then the new index beside the old
// one, renaming it over the old one. Nothing is written for a plan without
// changes. A failure before the rename undoes what was written (the data
// file cut back, the temporary index and the backup removed) and raises
// the PackError.
WriteResult ApplyImport(const ImportPlan& plan, const WriteOptions& options = {});

// The backups of an installation, oldest first.
std::vector<std::string> ListBackups(const std::filesystem::path& gameRoot);

struct RestoreResult {
    std::string backupName;
    std::filesystem::path indexFile;
    std::filesystem::path dataFile;
};

// Puts an installation back as it was before the import that made the
// backup (the latest when name is empty): the old index back in one
// rename, then the data file cut to its old length. Under the lock; the
// backup stays. Fails with NoBackup, BackupDamaged or BackupDoesNotFit and
// then writes nothing.
RestoreResult RestoreBackup(const std::filesystem::path& gameRoot, const std::string& name = {});

// Makes newRoot a complete copy of the installation at gameRoot (its
// backups left out): every file hard-linked where the system allows it,
// else copied. newRoot must not exist or be an empty folder, and must not
// lie inside gameRoot. The writer never appends to a file it shares with
// another link: it gives the data file its own copy first.
void CopyInstallation(const std::filesystem::path& gameRoot, const std::filesystem::path& newRoot);

// The plan of an installation, moved onto a copy of it made by
// CopyInstallation: the same pictures, the copy's files.
ImportPlan MovePlan(ImportPlan plan, const std::filesystem::path& newRoot);

}  // namespace kavelo
