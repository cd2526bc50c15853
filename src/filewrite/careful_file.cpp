#include "filewrite/careful_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <pthread.h>
#include <sys/random.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace filewrite {

namespace {

// The signals that end the program while a temporary file may be there: an
// interrupt, a request to end, a closed terminal, and a file-size limit reached.
constexpr std::array<int, 4> kCleanUpSignals = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

// What a signal handler needs to remove the temporary file. A handler can reach
// nothing but statics, so the write under way keeps its folder and name here; a write
// started while another holds it (another thread) goes without.
struct PendingRemoval {
    std::atomic<int> folder{-1};
    std::array<char, NAME_MAX + 1> name{};
    std::array<struct sigaction, kCleanUpSignals.size()> previous{};
    std::array<bool, kCleanUpSignals.size()> installed{};
};
PendingRemoval g_pending;                           // NOLINT(*-avoid-non-const-global-variables)
std::atomic_flag g_pendingTaken = ATOMIC_FLAG_INIT; // NOLINT(*-avoid-non-const-global-variables)

static_assert(std::atomic<int>::is_always_lock_free, "read from a signal handler");

extern "C" void RemoveTemporaryAndStop(int signal) {
    const int folder = g_pending.folder.load();
    if (folder >= 0) {
        ::unlinkat(folder, g_pending.name.data(), 0);
    }
    // Then the signal does what it would have done: the program ends.
    struct sigaction fallback = {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    ::sigaction(signal, &fallback, nullptr);
    ::raise(signal);
}

sigset_t CleanUpSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : kCleanUpSignals) {
        sigaddset(&set, signal);
    }
    return set;
}

// Keeps this thread's clean-up signals waiting while it lives, so that a temporary
// file and the handler's record of it come and go together.
class BlockedSignals {
public:
    BlockedSignals() {
        const sigset_t set = CleanUpSignalSet();
        pthread_sigmask(SIG_BLOCK, &set, &previous_);
    }
    ~BlockedSignals() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    BlockedSignals(const BlockedSignals &) = delete;
    BlockedSignals &operator=(const BlockedSignals &) = delete;

private:
    sigset_t previous_{};
};

// Has the signals remove `name` in `folder` before they end the program; false when
// another write holds the record. A signal the program ignores stays ignored.
bool ArmCleanUp(int folder, const std::string &name) {
    if (name.size() >= g_pending.name.size() || g_pendingTaken.test_and_set()) {
        return false;
    }
    std::memcpy(g_pending.name.data(), name.c_str(), name.size() + 1);
    g_pending.folder.store(folder);
    struct sigaction handler = {};
    handler.sa_handler = RemoveTemporaryAndStop;
    handler.sa_mask = CleanUpSignalSet();
    for (std::size_t i = 0; i < kCleanUpSignals.size(); ++i) {
        ::sigaction(kCleanUpSignals[i], nullptr, &g_pending.previous[i]);
        g_pending.installed[i] = g_pending.previous[i].sa_handler != SIG_IGN &&
                                 ::sigaction(kCleanUpSignals[i], &handler, nullptr) == 0;
    }
    return true;
}

void DisarmCleanUp() {
    for (std::size_t i = 0; i < kCleanUpSignals.size(); ++i) {
        if (g_pending.installed[i]) {
            ::sigaction(kCleanUpSignals[i], &g_pending.previous[i], nullptr);
        }
    }
    g_pending.folder.store(-1);
    g_pendingTaken.clear();
}

std::string FolderOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOf(const std::string &path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary folder for files that belong to no target's folder.
std::string TemporaryFolder() {
    const char *folder = std::getenv("TMPDIR"); // NOLINT(concurrency-mt-unsafe): read only
    return folder != nullptr && *folder != '\0' ? std::string(folder) : std::string("/tmp");
}

// What a name stands for once its links are followed.
struct Target {
    std::string path;
    bool exists = false;
    struct stat status = {};
    bool inPlace = false;  // a device, a FIFO, or a file the process holds open
    bool truncate = false; // in place, but a regular file: emptied first, as cp does
};

constexpr int kMostLinks = 40; // as the kernel follows

int Resolve(std::string path, Target &target) {
    for (int links = 0; links <= kMostLinks; ++links) {
        struct stat status = {};
        if (::lstat(path.c_str(), &status) != 0) {
            // A new file; but a link to nothing is not written through.
            if (errno != ENOENT || links > 0) {
                return errno;
            }
            target.path = path;
            return 0;
        }
        if (!S_ISLNK(status.st_mode)) {
            if (S_ISDIR(status.st_mode)) {
                return EISDIR;
            }
            target = {path, true, status, !S_ISREG(status.st_mode), false};
            return 0;
        }
        // The links of /proc (behind /dev/stdout and /dev/fd) stand for files the
        // process holds open, not for names.
        struct statfs system = {};
        if (::statfs(FolderOf(path).c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC) {
            if (::stat(path.c_str(), &status) != 0) {
                return errno;
            }
            if (S_ISDIR(status.st_mode)) {
                return EISDIR;
            }
            target = {path, true, status, true, S_ISREG(status.st_mode)};
            return 0;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t size = ::readlink(path.c_str(), link.data(), link.size());
        if (size < 0) {
            return errno;
        }
        if (static_cast<std::size_t>(size) >= link.size()) {
            return ENAMETOOLONG;
        }
        link.resize(static_cast<std::size_t>(size));
        if (link.front() == '/') {
            path = link;
        } else {
            path = FolderOf(path);
            path += '/';
            path += link;
        }
    }
    return ELOOP;
}

// The temporary file's name: a dot, as much of the target's name as fits, a dot and
// random letters (12 of 62: 71 bits that no one can guess).
constexpr std::size_t kRandomLetters = 12;

int TemporaryName(const std::string &target, std::size_t longest, std::string &name) {
    std::array<unsigned char, kRandomLetters> random{};
    if (::getrandom(random.data(), random.size(), 0) != static_cast<ssize_t>(random.size())) {
        return errno != 0 ? errno : EIO;
    }
    constexpr std::string_view kLetters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // The target's part ends on a whole UTF-8 character.
    std::size_t keep = longest > kRandomLetters + 2 ? longest - kRandomLetters - 2 : 0;
    keep = std::min(keep, target.size());
    while (keep > 0 && keep < target.size() &&
           (static_cast<unsigned char>(target[keep]) & 0xC0) == 0x80) {
        --keep;
    }
    name = '.' + target.substr(0, keep) + '.';
    for (const unsigned char byte : random) {
        name += kLetters[byte % kLetters.size()];
    }
    return 0;
}

bool WriteAll(int descriptor, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(descriptor, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

} // namespace

std::string DescriptorName(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

CarefulFile::CarefulFile(const std::string &path) {
    Target target;
    error_ = Resolve(path, target);
    if (error_ != 0) {
        return;
    }
    if (target.inPlace) {
        StartInPlace(target.path, target.truncate);
        return;
    }
    // A file the user may not write is not replaced behind its back.
    if (target.exists && ::faccessat(AT_FDCWD, target.path.c_str(), W_OK, AT_EACCESS) != 0) {
        error_ = errno;
        return;
    }
    StartBeside(target.path, target.exists ? &target.status : nullptr);
}

CarefulFile::CarefulFile(OpenDescriptor target)
    : descriptor_(target.descriptor)
    , ownsDescriptor_(false)
    , inPlace_(true) {}

CarefulFile::~CarefulFile() {
    if (temporary_ >= 0) {
        ::close(temporary_);
    }
    if (!temporaryName_.empty()) {
        const BlockedSignals blocked;
        ::unlinkat(folder_, temporaryName_.c_str(), 0);
        if (armed_) {
            DisarmCleanUp();
        }
    }
    if (inPlace_ && ownsDescriptor_ && descriptor_ >= 0) {
        ::close(descriptor_);
    }
    for (const int descriptor : {scratch_, folder_}) {
        if (descriptor >= 0) {
            ::close(descriptor);
        }
    }
}

void CarefulFile::Fail(int error) {
    if (error_ == 0) {
        error_ = error != 0 ? error : EIO;
    }
}

void CarefulFile::StartInPlace(const std::string &path, bool truncate) {
    inPlace_ = true;
    descriptor_ = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (truncate ? O_TRUNC : 0));
    if (descriptor_ < 0) {
        error_ = errno;
    }
}

void CarefulFile::StartBeside(const std::string &path, const struct stat *existing) {
    targetName_ = NameOf(path);
    if (targetName_.empty()) {
        error_ = path.empty() ? ENOENT : ENOTDIR;
        return;
    }
    folder_ = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        error_ = errno;
        return;
    }
    const long longest = ::fpathconf(folder_, _PC_NAME_MAX);
    const std::size_t longestName = longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
    if (targetName_.size() > longestName) {
        error_ = ENAMETOOLONG;
        return;
    }
    existed_ = existing != nullptr;
    if (existed_) {
        old_ = *existing;
    }
    // Private until it is complete when it will take an existing file's place (whose
    // mode it then gets); a new file's mode is the user's umask's from the start.
    const mode_t mode = existed_ ? 0600 : 0666;
    const BlockedSignals blocked;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name;
        error_ = TemporaryName(targetName_, longestName, name);
        if (error_ != 0) {
            return;
        }
        temporary_ = ::openat(folder_, name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (temporary_ >= 0) {
            descriptor_ = temporary_;
            temporaryName_ = name;
            armed_ = ArmCleanUp(folder_, name);
            return;
        }
        if (errno != EEXIST) {
            error_ = errno;
            return;
        }
    }
    error_ = EEXIST;
}

bool CarefulFile::Write(std::string_view bytes) {
    if (error_ != 0) {
        return false;
    }
    if (descriptor_ < 0 || !WriteAll(descriptor_, bytes)) {
        Fail(errno);
        return false;
    }
    return true;
}

int CarefulFile::Descriptor() const {
    return error_ == 0 ? descriptor_ : -1;
}

int CarefulFile::RegularDescriptor() {
    if (error_ != 0) {
        return -1;
    }
    if (!inPlace_) {
        return temporary_;
    }
    if (scratch_ < 0) {
        // A file with no name, which nothing can leave behind; where the file system
        // cannot make one, a named one removed at once.
        const std::string folder = TemporaryFolder();
        scratch_ = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
        if (scratch_ < 0 && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
            std::string name = folder + "/.pianorate-XXXXXX";
            scratch_ = ::mkostemp(name.data(), O_CLOEXEC);
            if (scratch_ >= 0) {
                ::unlink(name.c_str());
            }
        }
        if (scratch_ < 0) {
            Fail(errno);
        }
    }
    return scratch_;
}

std::string CarefulFile::WorkFolder() const {
    return inPlace_ ? TemporaryFolder() : DescriptorName(folder_);
}

bool CarefulFile::Commit() {
    if (error_ != 0 || committed_) {
        return error_ == 0;
    }
    committed_ = inPlace_ ? CopyScratchIntoTarget() : FinishBeside();
    return committed_;
}

bool CarefulFile::CopyScratchIntoTarget() {
    if (scratch_ >= 0) {
        std::array<char, 65536> buffer{};
        for (off_t at = 0;;) {
            const ssize_t got = ::pread(scratch_, buffer.data(), buffer.size(), at);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                Fail(errno);
                return false;
            }
            if (got == 0) {
                break;
            }
            if (!Write({buffer.data(), static_cast<std::size_t>(got)})) {
                return false;
            }
            at += got;
        }
    }
    if (ownsDescriptor_) {
        const int descriptor = descriptor_;
        descriptor_ = -1;
        if (::close(descriptor) != 0) {
            Fail(errno);
            return false;
        }
    }
    return true;
}

bool CarefulFile::FinishBeside() {
    if (existed_) {
        // The old file's owner and group where the user may give them (root may; a
        // user may give a group of their own), and its permissions.
        if (old_.st_uid != ::geteuid() || old_.st_gid != ::getegid()) {
            if (::fchown(temporary_, old_.st_uid, old_.st_gid) != 0 &&
                ::fchown(temporary_, static_cast<uid_t>(-1), old_.st_gid) != 0) {
                // Neither: the new file is the user's, as any file the user makes.
            }
        }
        if (::fchmod(temporary_, old_.st_mode & 0777) != 0) {
            Fail(errno);
            return false;
        }
    }
    // On disk before it takes the name: a power cut leaves the old file or the new one.
    if (::fsync(temporary_) != 0) {
        Fail(errno);
        return false;
    }
    const int written = temporary_;
    temporary_ = -1;
    descriptor_ = -1;
    if (::close(written) != 0) {
        Fail(errno);
        return false;
    }
    {
        const BlockedSignals blocked;
        if (::renameat(folder_, temporaryName_.c_str(), folder_, targetName_.c_str()) != 0) {
            Fail(errno);
            return false;
        }
        temporaryName_.clear();
        if (armed_) {
            DisarmCleanUp();
            armed_ = false;
        }
    }
    // The rename itself on disk. Some file systems cannot sync a folder (EINVAL); the
    // file is in place all the same.
    if (::fsync(folder_) != 0 && errno != EINVAL) {
        Fail(errno);
        return false;
    }
    return true;
}

std::string SystemMessage(int error) {
    std::array<char, 256> buffer{};
    return ::strerror_r(error, buffer.data(), buffer.size()); // the GNU one: gives the text
}

} // namespace filewrite
