#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace kavelo {

// A file created (or emptied) for binary writing, open for one writer call.
// Every failure is an ExportError that names the file; the destructor closes
// a file that a failure left open, keeping what was written.
class OutputFile {
public:
    // shownName is the name the open error reports (the base name).
    OutputFile(const std::string& fileName, const std::string& shownName);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void Write(const void* data, std::size_t size);
    // Closes the file; a failure here means buffered bytes never reached it.
    void Close();

private:
    std::string fileName_;
    std::FILE* file_ = nullptr;
};

}  // namespace kavelo
