#include "viewer_app.h"

#include <QEventLoop>
#ifndef _WIN32
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include "ctrl_sheet.h"

namespace kavelo::ui {

namespace {
#ifdef _WIN32
// Windows ends a program at logoff with window messages, which Qt turns
// into closing the window: there is no SIGTERM to watch.
class TerminateWatch {
public:
    explicit TerminateWatch(CCtrlSheet&) {}
};
#else
// The write end of the pipe that carries SIGTERM to the event loop: a
// signal handler may only write a byte, never touch Qt.
int termPipe[2] = {-1, -1};

void OnTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(termPipe[1], &byte, 1);
}

// Closes the sheet when SIGTERM arrives, for as long as it lives.
class TerminateWatch {
public:
    explicit TerminateWatch(CCtrlSheet& sheet) {
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, termPipe) != 0) return;
        ::fcntl(termPipe[1], F_SETFL, O_NONBLOCK);
        notifier_ = new QSocketNotifier(termPipe[0], QSocketNotifier::Read, &sheet);
        QObject::connect(notifier_, &QSocketNotifier::activated, &sheet, [&sheet] {
            char byte = 0;
            [[maybe_unused]] const ssize_t read = ::read(termPipe[0], &byte, 1);
            sheet.close();
        });
        struct sigaction action {};
        action.sa_handler = OnTerminate;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGTERM, &action, &previous_);
        installed_ = true;
    }
    ~TerminateWatch() {
        if (installed_) ::sigaction(SIGTERM, &previous_, nullptr);
        delete notifier_;
        for (int& fd : termPipe) {
            if (fd >= 0) ::close(fd);
            fd = -1;
        }
    }
    TerminateWatch(const TerminateWatch&) = delete;
    TerminateWatch& operator=(const TerminateWatch&) = delete;

private:
    QSocketNotifier* notifier_ = nullptr;
    struct sigaction previous_ {};
    bool installed_ = false;
};
#endif
}  // namespace

bool CViewerApp::InitInstance() {
    CCtrlSheet sheet(settingsFile_, launch_, remember_);
    {
        TerminateWatch watch(sheet);
        QEventLoop loop;
        QObject::connect(&sheet, &CCtrlSheet::closed, &loop, &QEventLoop::quit);
        sheet.show();
        loop.exec();
    }
    return false;
}

}  // namespace kavelo::ui
