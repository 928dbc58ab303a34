/*
 * Applies a planned picture import to an installation on disk, undoes it from a backup, and clones
 * an installation so that an import can go into the clone. ApplyImport appends records to the data
 * file first and swaps the index last, so the old index stays valid until that swap. It leaves a
 * backup folder with the old index and a manifest, which ListBackups finds and RestoreBackup
 * reads. Both writers hold the same lock file while they change anything in the installation. For
 * a clone, CopyInstallation comes first, then MovePlan, whose result goes to ApplyImport.
 */
#include "import_writer.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>

#include "native_path.h"
#include "pack_error.h"
#include "platform_files.h"

namespace kavelo {

namespace {

constexpr const char* kManifestHeading = "kavelo-backup 1";
constexpr const char* kNewSuffix = ".kavelo-new";

std::vector<std::uint8_t> ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PackError(PackMessage::ReadFailed, {Utf8FromPath(file), std::strerror(errno)});
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw PackError(PackMessage::ReadFailed, {Utf8FromPath(file), std::strerror(errno)});
    return bytes;
}

// Appends to the whole name, extension included, so a.bin becomes a.bin.kavelo-new in the same
// folder.
std::filesystem::path WithSuffix(const std::filesystem::path& file, const char* suffix) {
    std::filesystem::path out = file;
    out += suffix;
    return out;
}

// Purely lexical, and written with forward slashes on every platform, so the manifest's paths look
// the same everywhere.
std::string RelativeText(const std::filesystem::path& file, const std::filesystem::path& root) {
    return Utf8FromPath(file.lexically_relative(root).generic_u8string());
}

// The backup's folder name: the local date and time, e.g. 20261216-214530.
std::string TimeName() {
    // Every field has a fixed width, from year down to second, so sorting the names as text sorts
    // them by time; ListBackups depends on this.
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

void MakeFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // A folder that already exists is no error.
    std::filesystem::create_directories(folder, error);
    if (error) throw PackError(PackMessage::WriteFailed, {Utf8FromPath(folder), error.message()});
}

FileStamp StampOf(const std::filesystem::path& file) {
    std::error_code error;
    FileStamp stamp{std::filesystem::file_size(file, error), {}};
    // Skipped when the size could not be read, so that the first error is the one reported.
    if (!error) stamp.time = std::filesystem::last_write_time(file, error);
    if (error) throw PackError(PackMessage::ReadFailed, {Utf8FromPath(file), error.message()});
    return stamp;
}

// What a backup's manifest says.
struct Manifest {
    int edition = 0;
    std::filesystem::path indexFile;  // relative to the game folder
    // Must equal the size of the index copy, or RestoreBackup refuses the backup.
    std::uint64_t indexLength = 0;
    std::filesystem::path dataFile;
    // Length of the data file before the import, to which RestoreBackup cuts it back.
    std::uint64_t dataLength = 0;
};

// One field per line, its name up to the first space and its value after it, as ReadManifest
// splits them. The last line lists the changed pictures, such as "pictures 4 17"; ReadManifest
// does not use it.
std::string ManifestText(const ImportPlan& plan) {
    std::ostringstream text;
    text << kManifestHeading << '\n'
         << "edition " << static_cast<int>(plan.set) << '\n'
         << "index " << RelativeText(plan.indexFile, plan.gameRoot) << '\n'
         << "index-length " << plan.index.size() << '\n'
         << "data " << RelativeText(plan.dataFile, plan.gameRoot) << '\n'
         << "data-length " << plan.dataStamp.size << '\n'
         << "pictures";
    for (const auto& picture : plan.pictures)
        if (!picture.unchanged) text << ' ' << picture.number;
    text << '\n';
    return text.str();
}

// A relative path that stays inside the game folder.
bool Contained(const std::filesystem::path& relative) {
    if (relative.empty() || relative.is_absolute() || relative.has_root_name()) return false;
    // Judged after normalising: a/../b becomes b and passes, while a/../../b becomes ../b and is
    // refused.
    for (const auto& part : relative.lexically_normal())
        if (part == "..") return false;
    return true;
}

Manifest ReadManifest(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // Built once, as each failure in this function raises the same error.
    const PackError damaged(PackMessage::BackupDamaged, {Utf8FromPath(file)});
    if (!in) throw damaged;
    std::string line;
    if (!std::getline(in, line) || line != kManifestHeading) throw damaged;
    std::map<std::string, std::string> fields;
    while (std::getline(in, line)) {
        const auto space = line.find(' ');
        // Only the first space separates, so a path with spaces stays whole: "data my files/x.dat"
        // gives the value "my files/x.dat". If a name occurs twice, the later line wins.
        if (space != std::string::npos) fields[line.substr(0, space)] = line.substr(space + 1);
    }
    Manifest manifest;
    try {
        // A missing field makes at() throw and a value that is no number makes stoi or stoull
        // throw; the handler below turns both into damaged.
        manifest.edition = std::stoi(fields.at("edition"));
        manifest.indexFile = PathFromUtf8(fields.at("index"));
        manifest.indexLength = std::stoull(fields.at("index-length"));
        manifest.dataFile = PathFromUtf8(fields.at("data"));
        manifest.dataLength = std::stoull(fields.at("data-length"));
    } catch (const std::exception&) {
        throw damaged;
    }
    if (!Contained(manifest.indexFile) || !Contained(manifest.dataFile)) throw damaged;
    return manifest;
}

// A file that other names share gets a copy of its own, so that appending
// to it changes no other installation. A file whose names cannot be counted
// is copied too.
void OwnCopy(const std::filesystem::path& file) {
    std::error_code error;
    if (HardLinkCount(file, error) == 1) return;
    const auto copy = WithSuffix(file, kNewSuffix);
    // Overwriting lets a copy left behind by an interrupted run be replaced.
    std::filesystem::copy_file(file, copy, std::filesystem::copy_options::overwrite_existing, error);
    if (error) throw PackError(PackMessage::WriteFailed, {Utf8FromPath(copy), error.message()});
    // Only this name moves to the new file; the other links keep the old one.
    ReplaceFileDurably(copy, file);
}

}  // namespace

WriteResult ApplyImport(const ImportPlan& plan, const WriteOptions& options) {
    WriteResult result;
    result.written = plan.Changed();
    // Returns before the backup folder or the lock file is created.
    if (result.written == 0) return result;
    auto step = [&](WriteStep done) {
        if (options.afterStep) options.afterStep(done);
    };

    // The lock file lies in this folder, so the folder has to exist before the lock is taken.
    MakeFolder(plan.gameRoot / kBackupFolder);
    const FileLock lock(plan.gameRoot / PathFromUtf8(kLockFile));
    // Checked under the lock, so no other import or restore can slip in between check and write.
    // The index is compared byte by byte, the data file only by size and time.
    if (ReadWhole(plan.indexFile) != plan.index)
        throw PackError(PackMessage::InstallationChanged, {Utf8FromPath(plan.indexFile)});
    const FileStamp now = StampOf(plan.dataFile);
    if (now.size != plan.dataStamp.size || now.time != plan.dataStamp.time)
        throw PackError(PackMessage::InstallationChanged, {Utf8FromPath(plan.dataFile)});
    step(WriteStep::Locked);

    std::filesystem::path backup;
    bool dataTouched = false;
    // Lies beside the index, so that replacing it is a rename within one folder.
    const auto temporaryIndex = WithSuffix(plan.indexFile, kNewSuffix);
    try {
        if (options.backup) {
            const auto folder = plan.gameRoot / kBackupFolder;
            std::string name = TimeName();
            // A second backup within the same second gets -2 after its name, the next -3.
            for (int n = 2; std::filesystem::exists(folder / name); ++n) name = TimeName() + "-" + std::to_string(n);
            // Set before the folder is made, so that the handler below also removes a folder only
            // partly filled.
            backup = folder / name;
            MakeFolder(backup);
            WriteFileDurably(backup / kIndexCopyFile, plan.index);
            // The manifest comes last and whole: a backup without one was
            // never finished, and restore does not offer it.
            const std::string manifest = ManifestText(plan);
            const auto manifestFile = backup / kManifestFile;
            WriteFileDurably(WithSuffix(manifestFile, kNewSuffix),
                             {reinterpret_cast<const std::uint8_t*>(manifest.data()), manifest.size()});
            ReplaceFileDurably(WithSuffix(manifestFile, kNewSuffix), manifestFile);
            SyncFolder(folder);
            result.backupName = name;
            step(WriteStep::BackupWritten);
        }

        // Must precede the append, which would otherwise reach every installation that shares this
        // file through a hard link.
        OwnCopy(plan.dataFile);
        std::vector<std::uint8_t> appended;
        std::vector<std::uint8_t> index = plan.index;
        // Records are joined in plan order without padding, and each info is copied as it stands:
        // no offset is computed here, so the plan must have assigned them in this same order. A
        // picture's number is its position in the index, so number 3 overwrites the fourth record;
        // it must lie within the index.
        for (const auto& picture : plan.pictures) {
            if (picture.unchanged) continue;
            appended.insert(appended.end(), picture.record.begin(), picture.record.end());
            std::memcpy(index.data() + static_cast<std::size_t>(picture.number) * kIndexRecordSize, &picture.info,
                        kIndexRecordSize);
        }
        // Set before the write, so that a write failing halfway is cut off too.
        dataTouched = true;
        WriteAtDurably(plan.dataFile, plan.dataStart, appended);
        step(WriteStep::DataWritten);

        // Follows the data, so that no index on disk refers to records not yet written.
        WriteFileDurably(temporaryIndex, index);
        step(WriteStep::IndexWritten);
        ReplaceFileDurably(temporaryIndex, plan.indexFile);
    } catch (const SimulatedCrash&) {
        // This handler has to stand before the catch-all, which would clean up what a crash leaves
        // behind.
        throw;
    } catch (...) {
        // Before the rename the old index is in force and reads none of
        // the new bytes: cutting them off and dropping the backup leaves
        // the installation as it was.
        std::error_code ignored;
        if (dataTouched) {
            // A failing cut is swallowed, so that the remaining cleanup still runs and the caller
            // gets the original error.
            try {
                TruncateDurably(plan.dataFile, plan.dataStamp.size);
            } catch (const PackError&) {
            }
        }
        std::filesystem::remove(temporaryIndex, ignored);
        if (!backup.empty()) std::filesystem::remove_all(backup, ignored);
        throw;
    }
    // Outside the try block: the new index is in force, and an exception from the hook must no
    // longer cut off the data it reads.
    step(WriteStep::IndexReplaced);
    return result;
}

std::vector<std::string> ListBackups(const std::filesystem::path& gameRoot) {
    std::vector<std::string> names;
    std::error_code error;
    // A missing backup folder sets error and yields no entries, so the list is empty. The lock
    // file is passed over because it is no directory.
    for (const auto& entry : std::filesystem::directory_iterator(gameRoot / kBackupFolder, error))
        if (entry.is_directory(error) && std::filesystem::exists(entry.path() / kManifestFile, error))
            names.push_back(Utf8FromPath(entry.path().filename()));
    std::sort(names.begin(), names.end());
    return names;
}

RestoreResult RestoreBackup(const std::filesystem::path& gameRoot, const std::string& name) {
    const auto folder = gameRoot / kBackupFolder;
    const auto names = ListBackups(gameRoot);
    // A given name has to be one that ListBackups returned, so its folder exists and holds a
    // manifest.
    if (names.empty() || (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()))
        throw PackError(PackMessage::NoBackup, {Utf8FromPath(name.empty() ? folder : folder / PathFromUtf8(name))});
    RestoreResult result;
    // The list is sorted by time, so the last name is the latest backup.
    result.backupName = name.empty() ? names.back() : name;
    const auto backup = folder / PathFromUtf8(result.backupName);

    const FileLock lock(gameRoot / PathFromUtf8(kLockFile));
    const Manifest manifest = ReadManifest(backup / kManifestFile);
    const std::vector<std::uint8_t> index = ReadWhole(backup / kIndexCopyFile);
    if (index.size() != manifest.indexLength)
        throw PackError(PackMessage::BackupDamaged, {Utf8FromPath(backup / kManifestFile)});
    result.indexFile = gameRoot / manifest.indexFile;
    result.dataFile = gameRoot / manifest.dataFile;
    const FileStamp data = StampOf(result.dataFile);
    // Every check comes before the first write. With a recorded length of 1000, a data file of
    // 1400 bytes is later cut to 1000, while one of 900 lacks old records and is refused.
    if (data.size < manifest.dataLength)
        throw PackError(PackMessage::BackupDoesNotFit, {Utf8FromPath(result.dataFile), std::to_string(data.size),
                                                        std::to_string(manifest.dataLength)});
    // The old index first: it reads nothing of what follows the old
    // length, so the data file may then be cut at leisure.
    const auto temporary = WithSuffix(result.indexFile, kNewSuffix);
    WriteFileDurably(temporary, index);
    ReplaceFileDurably(temporary, result.indexFile);
    TruncateDurably(result.dataFile, manifest.dataLength);
    return result;
}

void CopyInstallation(const std::filesystem::path& gameRoot, const std::filesystem::path& newRoot) {
    namespace fs = std::filesystem;
    std::error_code error;
    // Remembered for the cleanup: a folder that was already there is emptied but kept, one made
    // here is removed.
    const bool existed = fs::exists(newRoot, error);
    if (existed && (!fs::is_directory(newRoot, error) || !fs::is_empty(newRoot, error)))
        throw PackError(PackMessage::OutNotEmpty, {Utf8FromPath(newRoot)});
    const auto game = fs::weakly_canonical(gameRoot, error);
    // Resolves links and dots even where the last parts do not exist yet, so the two paths can be
    // compared.
    const auto target = fs::weakly_canonical(newRoot, error);
    // For a game in /g, the target /g/copy gives copy and is refused, and /h gives ../h and
    // passes. An empty result means the paths have no common root, as on two Windows drives, and
    // passes as well.
    const auto inside = target.lexically_relative(game);
    if (target == game || (!inside.empty() && *inside.begin() != ".."))
        throw PackError(PackMessage::OutInsideGame, {Utf8FromPath(newRoot)});
    try {
        MakeFolder(newRoot);
        for (auto it = fs::recursive_directory_iterator(gameRoot, error); !error && it != fs::end(it);
             it.increment(error)) {
            const auto relative = it->path().lexically_relative(gameRoot);
            // Only at the top level; a deeper folder of that name is copied. Without disabling the
            // recursion, continue would still descend into it.
            if (it.depth() == 0 && relative == kBackupFolder) {
                it.disable_recursion_pending();
                continue;
            }
            const auto to = newRoot / relative;
            std::error_code step;
            // Asked first, because the other two tests follow links and would copy the target in
            // place of the link.
            if (it->is_symlink(step)) {
                fs::copy_symlink(it->path(), to, step);
            } else if (it->is_directory(step)) {
                fs::create_directories(to, step);
            } else if (it->is_regular_file(step)) {
                fs::create_hard_link(it->path(), to, step);
                // Hard links fail across volumes, for example; the error is cleared and a real
                // copy is tried.
                if (step) {
                    step.clear();
                    fs::copy_file(it->path(), to, step);
                }
            }
            if (step) throw PackError(PackMessage::WriteFailed, {Utf8FromPath(to), step.message()});
        }
        // An iteration error ends the loop quietly, so it is tested here; otherwise a partial copy
        // would pass as complete.
        if (error) throw PackError(PackMessage::ReadFailed, {Utf8FromPath(gameRoot), error.message()});
    } catch (...) {
        std::error_code ignored;
        if (existed) {
            for (const auto& entry : fs::directory_iterator(newRoot, ignored)) fs::remove_all(entry.path(), ignored);
        } else {
            fs::remove_all(newRoot, ignored);
        }
        throw;
    }
}

ImportPlan MovePlan(ImportPlan plan, const std::filesystem::path& newRoot) {
    // Both paths are taken relative to the old gameRoot, so gameRoot may be replaced only after
    // them.
    plan.indexFile = newRoot / plan.indexFile.lexically_relative(plan.gameRoot);
    plan.dataFile = newRoot / plan.dataFile.lexically_relative(plan.gameRoot);
    plan.gameRoot = newRoot;
    // A copied file can carry another time than the original, and ApplyImport would refuse the old
    // stamp. The size has to agree, since the plan's records continue from the old end of the
    // data.
    const FileStamp copy = StampOf(plan.dataFile);
    if (copy.size != plan.dataStamp.size) throw PackError(PackMessage::InstallationChanged, {Utf8FromPath(plan.dataFile)});
    plan.dataStamp = copy;
    return plan;
}

}  // namespace kavelo
