/*
 * Turns stdio failures on open, write and close into ExportErrors; errno is zeroed before each
 * call, so a reason appears only when something set it since.
 */
#include "output_file.h"

#include <cerrno>
#include <system_error>

#include "export_error.h"
#include "native_path.h"

namespace kavelo {

std::string SystemReason(int error) {
    return error != 0 ? std::generic_category().message(error) : std::string();
}

OutputFile::OutputFile(const std::string& fileName) : fileName_(fileName) {
    errno = 0;
    file_ = OpenStdioFile(fileName, "wb");
    if (file_ == nullptr) throw ExportError(ExportMessage::OpenFailed, {fileName_}, SystemReason(errno));
}

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::Write(const void* data, std::size_t size) {
    if (size == 0) return;
    errno = 0;
    // A nonempty write after Close throws with an empty reason, since errno is still 0.
    if (file_ == nullptr || std::fwrite(data, 1, size, file_) != size)
        throw ExportError(ExportMessage::WriteFailed, {fileName_}, SystemReason(errno));
}

void OutputFile::Close() {
    if (file_ == nullptr) return;
    std::FILE* file = file_;
    // Cleared before fclose, which ends the stream even when it fails, so the destructor cannot
    // close it twice.
    file_ = nullptr;
    errno = 0;
    if (std::fclose(file) != 0) throw ExportError(ExportMessage::WriteFailed, {fileName_}, SystemReason(errno));
}

}  // namespace kavelo
