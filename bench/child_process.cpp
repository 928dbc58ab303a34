/*
 * Runs programs from a small forked helper and reports each one's exit status and peak memory.
 * StartLauncher makes two pipes and forks; the child stays in Serve, and the parent keeps its pipe
 * ends in two globals. RunChild sends one packed request and blocks until Launch has spawned the
 * program, waited for it and answered. Requests carry no number and no lock guards the pipes, so
 * calls must come one at a time.
 */
#include "child_process.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern char** environ;

namespace kavelo::bench {

namespace {

// Stays -1 if a pipe or the fork fails, which RunChild reports later.
int requests = -1;   // benchmark → launcher
int responses = -1;  // launcher → benchmark

// Loops because a pipe may deliver fewer bytes than asked for; end of file counts as failure.
bool ReadAll(int fd, void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = ::read(fd, at, size);
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool WriteAll(int fd, const void* data, std::size_t size) {
    const auto* at = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, at, size);
        if (n <= 0) return false;
        at += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A request: its length, then the program and its arguments, each ended by
// a zero byte. The answer: the exit status and the peak in KiB.
ChildRun Launch(const std::vector<char>& request) {
    std::vector<char*> argv;
    // The pointers lead into request, which must stay unchanged until the spawn: "cli\0list\0"
    // gives offsets 0 and 4.
    for (std::size_t at = 0; at < request.size(); at += std::char_traits<char>::length(&request[at]) + 1)
        argv.push_back(const_cast<char*>(&request[at]));
    if (argv.empty()) return {};
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return {};
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return {};
    // Linux gives ru_maxrss in KiB, so 51200 becomes 50 MiB. A program ended by a signal yields
    // -1.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, static_cast<double>(usage.ru_maxrss) / 1024.0};
}

[[noreturn]] void Serve(int in, int out) {
    for (;;) {
        std::uint32_t size = 0;
        // End of file means the benchmark has gone. _Exit skips destructors and buffered output
        // inherited through the fork.
        if (!ReadAll(in, &size, sizeof size)) std::_Exit(0);
        std::vector<char> request(size);
        if (!ReadAll(in, request.data(), size)) std::_Exit(0);
        const ChildRun run = Launch(request);
        // Sent as raw bytes, so ChildRun must stay free of pointers and strings.
        if (!WriteAll(out, &run, sizeof run)) std::_Exit(0);
    }
}

}  // namespace

void StartLauncher() {
    int toLauncher[2];
    int fromLauncher[2];
    // O_CLOEXEC keeps the pipe ends out of the programs launched.
    if (::pipe2(toLauncher, O_CLOEXEC) != 0 || ::pipe2(fromLauncher, O_CLOEXEC) != 0) return;
    const pid_t pid = ::fork();
    if (pid < 0) return;
    // The launcher must close its copy of the write end, or it would never see end of file.
    if (pid == 0) {
        ::close(toLauncher[1]);
        ::close(fromLauncher[0]);
        Serve(toLauncher[0], fromLauncher[1]);
    }
    ::close(toLauncher[0]);
    ::close(fromLauncher[1]);
    requests = toLauncher[1];
    responses = fromLauncher[0];
    // The launcher ends when the benchmark closes its end of the pipe at exit.
}

ChildRun RunChild(const std::string& program, const std::vector<std::string>& args) {
    if (requests < 0) throw std::runtime_error("the launcher was not started");
    std::vector<char> request(program.begin(), program.end());
    request.push_back('\0');
    for (const std::string& arg : args) {
        request.insert(request.end(), arg.begin(), arg.end());
        request.push_back('\0');
    }
    const auto size = static_cast<std::uint32_t>(request.size());
    ChildRun run;
    if (!WriteAll(requests, &size, sizeof size) || !WriteAll(requests, request.data(), request.size()) ||
        !ReadAll(responses, &run, sizeof run))
        throw std::runtime_error("the launcher is gone");
    return run;
}

}  // namespace kavelo::bench
