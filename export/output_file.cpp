#include "output_file.h"

#include "export_error.h"

namespace kavelo {

OutputFile::OutputFile(const std::string& fileName, const std::string& shownName) : fileName_(fileName) {
    file_ = std::fopen(fileName.c_str(), "wb");
    if (file_ == nullptr) throw ExportError(OpenFailedText(shownName));
}

OutputFile::~OutputFile() {
    if (file_ != nullptr) std::fclose(file_);
}

void OutputFile::Write(const void* data, std::size_t size) {
    if (size == 0) return;
    if (file_ == nullptr || std::fwrite(data, 1, size, file_) != size) throw ExportError(WriteFailedText(fileName_));
}

void OutputFile::Close() {
    if (file_ == nullptr) return;
    std::FILE* file = file_;
    file_ = nullptr;
    if (std::fclose(file) != 0) throw ExportError(WriteFailedText(fileName_));
}

}  // namespace kavelo
