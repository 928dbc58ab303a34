/*
 * Creates, extends, cuts, renames and locks files with Win32 calls on Windows and POSIX calls
 * elsewhere. The durable writers follow one path: open a Handle, write or cut, flush, and let the
 * destructor close the file, also when Fail throws midway. Returning normally therefore means that
 * the system has accepted the flush. A rename is made durable separately, through SyncFolder or a
 * write-through move, and FileLock holds its own handle for as long as it lives.
 */
#include "platform_files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "native_path.h"
#include "image_file.h"
#include "pack_error.h"

namespace kavelo {

namespace {

// The reason arrives as a finished string, so the system's error code has been read before the
// path conversion here could change it.
[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& reason) {
    throw PackError(PackMessage::WriteFailed, {Utf8FromPath(file), reason});
}

#ifdef _WIN32

std::string LastError() { return WindowsErrorText(::GetLastError()); }

// A handle of a file opened for writing, closed when it goes.
struct Handle {
    Handle(const std::filesystem::path& file, DWORD creation) {
        // Readers of the archive (this program's own among them) may hold it
        // open: they go on reading while the new records are appended.
        handle = ::CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, creation, FILE_ATTRIBUTE_NORMAL,
                               nullptr);
        // Throwing from the constructor means the destructor does not run, so CloseHandle never
        // gets the invalid handle.
        if (handle == INVALID_HANDLE_VALUE) Fail(file, LastError());
    }
    ~Handle() { ::CloseHandle(handle); }
    HANDLE handle;
};

// Writes at the handle's current position, so a caller that wants another place calls Seek first.
void WriteAll(const std::filesystem::path& file, HANDLE handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        // WriteFile counts in 32 bits, so larger data goes in pieces of 1 GiB: 2.5 GiB is written
        // as 1, 1 and 0.5.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(handle, bytes.data() + done, chunk, &written, nullptr)) Fail(file, LastError());
        done += written;
    }
}

void Flush(const std::filesystem::path& file, HANDLE handle) {
    if (!::FlushFileBuffers(handle)) Fail(file, LastError());
}

// Moving past the end does not lengthen the file by itself; a later write or SetEndOfFile does.
void Seek(const std::filesystem::path& file, HANDLE handle, std::uint64_t at) {
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(at);
    if (!::SetFilePointerEx(handle, position, nullptr, FILE_BEGIN)) Fail(file, LastError());
}

#else

std::string LastError() { return std::strerror(errno); }

struct Handle {
    Handle(const std::filesystem::path& file, int flags) {
        // A signal can interrupt open before it has done anything, so that case is retried. The
        // mode 0644 counts only when O_CREAT makes the file.
        do descriptor = ::open(file.c_str(), flags | O_CLOEXEC, 0644);
        while (descriptor < 0 && errno == EINTR);
        if (descriptor < 0) Fail(file, LastError());
    }
    ~Handle() { ::close(descriptor); }
    int descriptor;
};

// pwrite is given its position, so no seek is needed and the descriptor's own offset plays no
// part.
void WriteAll(const std::filesystem::path& file, int descriptor, std::uint64_t at, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written =
            ::pwrite(descriptor, bytes.data() + done, bytes.size() - done, static_cast<off_t>(at + done));
        // Nothing was written in this case, so done stays and the same range is tried again.
        if (written < 0 && errno == EINTR) continue;
        // A result of 0 sets no errno, hence the fixed text; carrying on would loop forever.
        if (written <= 0) Fail(file, written < 0 ? LastError() : "no space");
        done += static_cast<std::size_t>(written);
    }
}

void Flush(const std::filesystem::path& file, int descriptor) {
    if (::fsync(descriptor) != 0) Fail(file, LastError());
}

#endif

}  // namespace

void WriteFileDurably(const std::filesystem::path& file, std::span<const std::uint8_t> bytes) {
#ifdef _WIN32
    // Old content is gone once this succeeds. A file that must survive a failure halfway is
    // written under another name and then moved with ReplaceFileDurably.
    Handle out(file, CREATE_ALWAYS);
    WriteAll(file, out.handle, bytes);
    Flush(file, out.handle);
#else
    Handle out(file, O_WRONLY | O_CREAT | O_TRUNC);
    WriteAll(file, out.descriptor, 0, bytes);
    Flush(file, out.descriptor);
#endif
}

void WriteAtDurably(const std::filesystem::path& file, std::uint64_t at, std::span<const std::uint8_t> bytes) {
#ifdef _WIN32
    // Unlike WriteFileDurably this never creates the file; a missing one is a failure.
    Handle out(file, OPEN_EXISTING);
    Seek(file, out.handle, at);
    WriteAll(file, out.handle, bytes);
    Flush(file, out.handle);
#else
    Handle out(file, O_WRONLY);
    // The gap before `at`, if any, reads as zeros: pwrite beyond the end
    // leaves a hole.
    WriteAll(file, out.descriptor, at, bytes);
    Flush(file, out.descriptor);
#endif
}

void TruncateDurably(const std::filesystem::path& file, std::uint64_t length) {
#ifdef _WIN32
    Handle out(file, OPEN_EXISTING);
    // SetEndOfFile cuts at the current position, so the seek must come first.
    Seek(file, out.handle, length);
    if (!::SetEndOfFile(out.handle)) Fail(file, LastError());
    Flush(file, out.handle);
#else
    Handle out(file, O_WRONLY);
    if (::ftruncate(out.descriptor, static_cast<off_t>(length)) != 0) Fail(file, LastError());
    Flush(file, out.descriptor);
#endif
}

void ReplaceFileDurably(const std::filesystem::path& from, const std::filesystem::path& to) {
#ifdef _WIN32
    // Without MOVEFILE_COPY_ALLOWED a move to another volume fails instead of turning into a copy
    // that could stop halfway.
    if (!::MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail(to, LastError());
#else
    if (::rename(from.c_str(), to.c_str()) != 0) Fail(to, LastError());
    // The new name is an entry of the folder, so flushing the file alone would not keep it.
    SyncFolder(to.parent_path());
#endif
}

void SyncFolder(const std::filesystem::path& folder) {
#ifndef _WIN32
    // A bare file name has an empty parent path, which stands for the current folder.
    const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
    const int descriptor = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) Fail(where, LastError());
    const int result = ::fsync(descriptor);
    // The text is taken before close, which may overwrite errno.
    const std::string reason = result != 0 ? LastError() : std::string();
    ::close(descriptor);
    if (result != 0) Fail(where, reason);
#else
    (void)folder;  // MOVEFILE_WRITE_THROUGH and FlushFileBuffers cover it
#endif
}

FileLock::FileLock(const std::filesystem::path& file) {
#ifdef _WIN32
    // No sharing: a second opener fails until this handle is closed, which
    // the system does when the process ends.
    handle_ = ::CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle_ == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        handle_ = nullptr;
        if (error == ERROR_SHARING_VIOLATION) throw PackError(PackMessage::Locked, {Utf8FromPath(file)});
        Fail(file, WindowsErrorText(error));
    }
#else
    descriptor_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor_ < 0) Fail(file, LastError());
    // LOCK_NB fails at once instead of waiting. The lock belongs to this opening of the file, so a
    // second FileLock in the same process is refused too.
    if (::flock(descriptor_, LOCK_EX | LOCK_NB) != 0) {
        // Saved before close can change it. The descriptor is closed by hand because the
        // destructor does not run after a throwing constructor.
        const int error = errno;
        ::close(descriptor_);
        descriptor_ = -1;
        if (error == EWOULDBLOCK) throw PackError(PackMessage::Locked, {Utf8FromPath(file)});
        Fail(file, std::strerror(error));
    }
#endif
}

FileLock::~FileLock() {
#ifdef _WIN32
    if (handle_ != nullptr) ::CloseHandle(handle_);
#else
    // Closing gives up the lock; the file itself stays on the disk.
    if (descriptor_ >= 0) ::close(descriptor_);
#endif
}

}  // namespace kavelo
