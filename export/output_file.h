#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace kavelo {

// A file created (or emptied) for binary writing, open for one writer call.
// Every failure is an ExportError that names the file, with its extension,
// and gives the system's reason; the destructor closes a file that a
// failure left open, keeping what was written.
class OutputFile {
public:
    explicit OutputFile(const std::string& fileName);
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
