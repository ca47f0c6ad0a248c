/*
 * Installs one handler for the fatal signals. On a crash it writes a plain-text dump to a file
 * named from a prefix, the crash time and a suffix, starts a reporter program, and then ends the
 * process by the same signal. SetConfig copies the configuration into fixed global buffers, both
 * at installation and on later reconfiguration. The handler only reads those buffers, formats its
 * own numbers and writes through a small buffered writer with raw system calls.
 * ConfigureFatalSignalHandler fails until InstallFatalSignalHandler has succeeded.
 */
#include "platform/win/crash/crash_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>

// The reporter is started with this environment, so it inherits the crashing process's variables.
extern char** environ;

namespace win {

namespace {

// Everything below is fixed at installation: the handler reads it but never
// allocates, locks or formats through the C library.
constexpr size_t kPathRoom = 4096;
constexpr size_t kHeaderRoom = 4096;
constexpr int kMaxFrames = 64;
// These signals each get the handler, and each is blocked while the handler runs.
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};

char g_DumpPrefix[kPathRoom];
char g_DumpSuffix[64];
char g_ReporterPath[kPathRoom];
char g_HeaderText[kHeaderRoom];
// This holds the prefix (at most 4095 characters), 20 time digits and the suffix (at most 63),
// which is 4178 bytes in all; Append truncates anything beyond that.
char g_DumpPath[kPathRoom + 96];
// The thread that writes the dump; others that crash meanwhile wait for the
// process to end.
std::atomic<long> g_CrashingThread{0};
std::atomic<bool> g_Installed{false};
// A stack of its own, so that a stack overflow can still be reported.
alignas(16) char g_AlternateStack[64 * 1024];

// The text must be strictly shorter than the room, to leave a byte for the terminator, and must
// have no zero byte, since the buffers are read as C strings; for example, the 64-byte suffix
// buffer takes at most 63 characters.
bool Fits(size_t room, const std::string& text) {
    return text.size() < room && text.find('\0') == std::string::npos;
}

void CopyText(char* target, const std::string& text) {
    std::memcpy(target, text.c_str(), text.size() + 1);
}

// All of the configuration or none of it.
bool SetConfig(const CrashHandlerConfig& config) {
    // Every length is checked before anything is copied, so a rejected config leaves the previous
    // one whole.
    if (!Fits(sizeof g_DumpPrefix, config.dumpPathPrefix) ||
        !Fits(sizeof g_DumpSuffix, config.dumpPathSuffix) ||
        !Fits(sizeof g_ReporterPath, config.reporterPath) ||
        !Fits(sizeof g_HeaderText, config.headerText)) {
        return false;
    }
    CopyText(g_DumpPrefix, config.dumpPathPrefix);
    CopyText(g_DumpSuffix, config.dumpPathSuffix);
    CopyText(g_ReporterPath, config.reporterPath);
    CopyText(g_HeaderText, config.headerText);
    return true;
}

// Appends text to a fixed buffer; truncates rather than overflows.
void Append(char* target, size_t room, const char* text) {
    size_t used = std::strlen(target);
    // The used + 1 < room test keeps one byte for the terminator; for example, with room 4,
    // appending "cde" to "ab" gives "abc".
    while (*text && used + 1 < room) {
        target[used++] = *text++;
    }
    target[used] = '\0';
}

// Unsigned number in a base, into a buffer of at least 24 characters.
const char* FormatNumber(std::uint64_t value, unsigned base, char* buffer) {
    // Digits are written backwards from buffer[23]; the largest 64-bit value has 20 decimal
    // digits, so 24 bytes suffice. The do-while makes 0 print as "0", and 255 in base 16 gives
    // "ff".
    char* end = buffer + 23;
    *end = '\0';
    char* p = end;
    do {
        unsigned digit = static_cast<unsigned>(value % base);
        *--p = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
        value /= base;
    } while (value);
    return p;
}

const char* SignalName(int signal_number) {
    switch (signal_number) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGBUS:
            return "SIGBUS";
        case SIGILL:
            return "SIGILL";
        case SIGFPE:
            return "SIGFPE";
        case SIGABRT:
            return "SIGABRT";
        case SIGTRAP:
            return "SIGTRAP";
        case SIGSYS:
            return "SIGSYS";
        default:
            return "?";
    }
}

class DumpWriter {
public:
    explicit DumpWriter(int fd) : fd_(fd) {}
    ~DumpWriter() { Flush(); }

    // When the 1024-byte buffer fills, it is flushed before more text is taken; the destructor
    // flushes the rest.
    DumpWriter& Text(const char* text) {
        while (*text) {
            if (used_ == sizeof buffer_) {
                Flush();
            }
            buffer_[used_++] = *text++;
        }
        return *this;
    }
    DumpWriter& Decimal(std::uint64_t value) {
        char digits[24];
        return Text(FormatNumber(value, 10, digits));
    }
    DumpWriter& Hex(std::uintptr_t value) {
        char digits[24];
        return Text("0x").Text(FormatNumber(value, 16, digits));
    }
    void Flush() {
        // A write is retried after EINTR and stops at an error or a zero-byte write; any unsent
        // bytes are dropped when used_ resets.
        size_t done = 0;
        while (done < used_) {
            ssize_t n = write(fd_, buffer_ + done, used_ - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n <= 0) {
                break;
            }
            done += static_cast<size_t>(n);
        }
        used_ = 0;
    }

private:
    int fd_;
    char buffer_[1024];
    size_t used_ = 0;
};

// Reads the interrupted program counter from the signal context for each architecture; it is 0
// without a context or on other architectures.
std::uintptr_t InstructionPointer(void* context) {
    auto* user = static_cast<ucontext_t*>(context);
    if (!user) {
        return 0;
    }
#if defined(__x86_64__)
    return static_cast<std::uintptr_t>(user->uc_mcontext.gregs[REG_RIP]);
#elif defined(__i386__)
    return static_cast<std::uintptr_t>(user->uc_mcontext.gregs[REG_EIP]);
#elif defined(__aarch64__)
    return static_cast<std::uintptr_t>(user->uc_mcontext.pc);
#else
    return 0;
#endif
}

// Copies the executable mappings of /proc/self/maps: the loaded modules
// with their address ranges.
void WriteModules(DumpWriter& out) {
    int maps = open("/proc/self/maps", O_RDONLY | O_CLOEXEC);
    if (maps < 0) {
        return;
    }
    // Any line longer than 1023 bytes is cut, and the rest of it is skipped until its newline.
    char line[1024];
    size_t length = 0;
    char chunk[1024];
    ssize_t n;
    while ((n = read(maps, chunk, sizeof chunk)) > 0 || (n < 0 && errno == EINTR)) {
        for (ssize_t i = 0; i < n; ++i) {
            char c = chunk[i];
            if (c != '\n') {
                if (length + 1 < sizeof line) {
                    line[length++] = c;
                }
                continue;
            }
            line[length] = '\0';
            // "start-end perms offset dev inode path": keep mappings that run code.
            const char* perms = std::strchr(line, ' ');
            // The first space comes right before the four permission flags "rwxp", so perms[3] is
            // the execute flag; for example, "... r-xp ..." is kept.
            if (perms && perms[1] && perms[2] && perms[3] == 'x') {
                out.Text("  ").Text(line).Text("\n");
            }
            length = 0;
        }
    }
    close(maps);
}

void WriteDump(int fd, int signal_number, siginfo_t* info, void* context, std::time_t now) {
    DumpWriter out(fd);
    out.Text(kCrashDumpMagic).Text("\n");
    out.Text("signal: ").Decimal(static_cast<unsigned>(signal_number)).Text(" ");
    out.Text(SignalName(signal_number)).Text("\n");
    if (info) {
        out.Text("code: ").Decimal(static_cast<unsigned>(info->si_code)).Text("\n");
        out.Text("fault address: ").Hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
        out.Text("\n");
    }
    out.Text("instruction: ").Hex(InstructionPointer(context)).Text("\n");
    out.Text("process: ").Decimal(static_cast<std::uint64_t>(getpid())).Text("\n");
    out.Text("thread: ").Decimal(static_cast<std::uint64_t>(syscall(SYS_gettid))).Text("\n");
    out.Text("time: ").Decimal(static_cast<std::uint64_t>(now)).Text("\n");
    // The header text is written exactly as configured, with no newline added after it.
    out.Text(g_HeaderText);
    out.Text("backtrace:\n");
    void* frames[kMaxFrames];
    // The unwinder was loaded at installation, so this call neither loads code nor allocates.
    int count = backtrace(frames, kMaxFrames);
    for (int i = 0; i < count; ++i) {
        out.Text("  #").Decimal(static_cast<unsigned>(i)).Text(" ");
        out.Hex(reinterpret_cast<std::uintptr_t>(frames[i])).Text("\n");
    }
    out.Text("modules:\n");
    WriteModules(out);
    out.Text("end\n");
}

void StartReporter() {
    // With an empty path, or one this process cannot execute, no reporter is started.
    if (!g_ReporterPath[0] || access(g_ReporterPath, X_OK) != 0) {
        return;
    }
    // The parent goes on at once without waiting; only the child continues past this point and
    // replaces itself with the reporter, exiting with 127 if execve fails.
    pid_t child = _Fork();
    if (child != 0) {
        return;
    }
    // The crashing signal is blocked here; the reporter starts with none.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    char* argv[] = {g_ReporterPath, nullptr};
    execve(g_ReporterPath, argv, environ);
    _exit(127);
}

[[noreturn]] void EndBySignal(int signal_number) {
    // Restoring the default action and raising the signal again makes the process end with that
    // signal's status. The raised signal waits while it is blocked by the handler's mask and is
    // delivered when it is unblocked; _exit(128 + n) runs only if that does not end the process.
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signal_number, &plain, nullptr);
    raise(signal_number);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal_number);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    _exit(128 + signal_number);
}

void FatalSignalHandler(int signal_number, siginfo_t* info, void* context) {
    // errno is restored before the process ends, so the handler leaves it as it found it.
    int saved_errno = errno;
    long self = static_cast<long>(syscall(SYS_gettid));
    long expected = 0;
    // The first thread to swap in its id owns the dump; every other thread finds that id in
    // expected.
    if (!g_CrashingThread.compare_exchange_strong(expected, self)) {
        if (expected == self) {
            EndBySignal(signal_number);  // the handler itself crashed
        }
        for (;;) {
            pause();  // the first crashing thread ends the process
        }
    }
    // The same time goes into both the file name and the dump's "time:" line, so the two match.
    std::time_t now = std::time(nullptr);
    char digits[24];
    g_DumpPath[0] = '\0';
    Append(g_DumpPath, sizeof g_DumpPath, g_DumpPrefix);
    Append(g_DumpPath, sizeof g_DumpPath,
           FormatNumber(static_cast<std::uint64_t>(now), 10, digits));
    Append(g_DumpPath, sizeof g_DumpPath, g_DumpSuffix);
    // An empty prefix means no dump file is written. O_NOFOLLOW refuses a symbolic link as the
    // final path component, and mode 0600 limits the file to its owner.
    int fd = g_DumpPrefix[0]
                 ? open(g_DumpPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600)
                 : -1;
    if (fd >= 0) {
        WriteDump(fd, signal_number, info, context, now);
        // The dump is on disk before the reporter, which may read it, is started.
        fsync(fd);
        close(fd);
    }
    StartReporter();
    errno = saved_errno;
    EndBySignal(signal_number);
}

}  // namespace

bool InstallFatalSignalHandler(const CrashHandlerConfig& config) {
    if (!SetConfig(config)) {
        return false;
    }
    // The first backtrace loads the unwinder; done here, the handler's call
    // neither loads a library nor allocates.
    void* warm_up[2];
    backtrace(warm_up, 2);

    stack_t stack{};
    stack.ss_sp = g_AlternateStack;
    stack.ss_size = sizeof g_AlternateStack;
    // sigaltstack applies only to the calling thread, so only overflows on the installing thread
    // use this stack.
    sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_sigaction = FatalSignalHandler;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // Adding every fatal signal to the mask makes a second fatal signal wait until this handler
    // ends.
    sigemptyset(&action.sa_mask);
    for (int signal_number : kFatalSignals) {
        sigaddset(&action.sa_mask, signal_number);
    }
    for (int signal_number : kFatalSignals) {
        // If a signal fails, the signals set before it keep the handler, and the result is false.
        if (sigaction(signal_number, &action, nullptr) != 0) {
            return false;
        }
    }
    // This is set only after every signal has the handler, so reconfiguring needs a complete
    // installation.
    g_Installed = true;
    return true;
}

bool ConfigureFatalSignalHandler(const CrashHandlerConfig& config) {
    return g_Installed && SetConfig(config);
}

}  // namespace win
