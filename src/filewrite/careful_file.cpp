#include "filewrite/careful_file.h"

#include "filewrite/kept_attributes.h"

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
#include <mutex>
#include <vector>

namespace filewrite {

namespace {

// The signals that end the program while a named temporary file may be there: an
// interrupt, a request to end, a closed terminal.
constexpr std::array<int, 3> kCleanUpSignals = {SIGINT, SIGTERM, SIGHUP};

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

// The files being written, and what SIGXFSZ did before the first of them: a signal's
// handling belongs to the whole process.
struct SizeLimitHandling {
    std::mutex guard;
    int writing = 0;
    struct sigaction previous = {};
};
SizeLimitHandling g_sizeLimit; // NOLINT(*-avoid-non-const-global-variables)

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

// Has `make` make something under fresh temporary names until one is free; 0 or the
// system's error.
template <typename Make>
int UnderATemporaryName(const std::string &target, std::size_t longest, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name;
        const int error = TemporaryName(target, longest, name);
        if (error != 0) {
            return error;
        }
        if (make(name)) {
            return 0;
        }
        if (errno != EEXIST) {
            return errno;
        }
    }
    return EEXIST;
}

// The longest name the folder's file system allows.
std::size_t LongestName(int folder) {
    const long longest = ::fpathconf(folder, _PC_NAME_MAX);
    return longest > 0 ? static_cast<std::size_t>(longest) : NAME_MAX;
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

// Whether `status` is the file open as standard output: written through it, a `>>`
// redirection appends and a `>` one is not emptied a second time.
bool IsStandardOutput(const struct stat &status) {
    struct stat output = {};
    return ::fstat(STDOUT_FILENO, &output) == 0 && output.st_dev == status.st_dev &&
           output.st_ino == status.st_ino;
}

// Copies the whole of the regular file `from`, from its start, to where `to` stands;
// 0 or the system's error.
int CopyWhole(int from, int to) {
    std::array<char, 65536> buffer{};
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(from, buffer.data(), buffer.size(), at);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return got < 0 ? errno : 0;
        }
        if (!WriteAll(to, {buffer.data(), static_cast<std::size_t>(got)})) {
            return errno;
        }
        at += got;
    }
}

// The system's messages come from a catalog read on first use, which takes a file
// descriptor for a moment: read before the writing takes any, so that a failure for want
// of descriptors is said in the user's language too.
void ReadSystemMessages() {
    static const bool read = [] {
        std::array<char, 64> buffer{};
        return ::strerror_r(EIO, buffer.data(), buffer.size()) != nullptr;
    }();
    static_cast<void>(read);
}

} // namespace

std::string DescriptorName(int descriptor) {
    return "/proc/self/fd/" + std::to_string(descriptor);
}

CarefulFile::SizeLimitAsFailure::SizeLimitAsFailure() {
    const std::lock_guard<std::mutex> lock(g_sizeLimit.guard);
    if (g_sizeLimit.writing++ == 0) {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGXFSZ, &ignore, &g_sizeLimit.previous);
    }
}

CarefulFile::SizeLimitAsFailure::~SizeLimitAsFailure() {
    const std::lock_guard<std::mutex> lock(g_sizeLimit.guard);
    if (--g_sizeLimit.writing == 0) {
        ::sigaction(SIGXFSZ, &g_sizeLimit.previous, nullptr);
    }
}

CarefulFile::CarefulFile(const std::string &path) {
    ReadSystemMessages();
    Target target;
    error_ = Resolve(path, target);
    if (error_ != 0) {
        return;
    }
    if (target.exists && IsStandardOutput(target.status)) {
        descriptor_ = STDOUT_FILENO;
        ownsDescriptor_ = false;
        inPlace_ = true;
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
    , inPlace_(true) {
    ReadSystemMessages();
}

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
    const std::size_t longestName = LongestName(folder_);
    if (targetName_.size() > longestName) {
        error_ = ENAMETOOLONG;
        return;
    }
    targetPath_ = path;
    existed_ = existing != nullptr;
    if (existed_) {
        old_ = *existing;
    }
    // Private until it is complete when it will take an existing file's place (whose
    // mode it then gets); a new file's mode is the user's umask's (or the folder's
    // default access list's) from the start.
    const mode_t mode = existed_ ? 0600 : 0666;
    if (!StartUnnamed(mode) && error_ == 0) {
        StartNamed(mode, longestName);
    }
}

// A new file with no name in the target's folder; false, with no failure recorded,
// where the file system cannot make one or the process cannot name it later (no /proc).
bool CarefulFile::StartUnnamed(mode_t mode) {
    const int made = ::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (made < 0) {
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            error_ = errno;
        }
        return false;
    }
    if (::access(DescriptorName(made).c_str(), F_OK) != 0) {
        ::close(made);
        return false;
    }
    temporary_ = made;
    descriptor_ = made;
    unnamed_ = true;
    return true;
}

void CarefulFile::StartNamed(mode_t mode, std::size_t longestName) {
    const BlockedSignals blocked;
    error_ = UnderATemporaryName(targetName_, longestName, [&](const std::string &name) {
        temporary_ = ::openat(folder_, name.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (temporary_ < 0) {
            return false;
        }
        descriptor_ = temporary_;
        temporaryName_ = name;
        armed_ = ArmCleanUp(folder_, name);
        return true;
    });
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
        const int error = CopyWhole(scratch_, descriptor_);
        if (error != 0) {
            Fail(error);
            return false;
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
        // Other names would keep the old content, and a file of another owner would
        // become the user's: such a file keeps its identity and takes the new content.
        if (old_.st_nlink > 1 || !GiveOwner(temporary_, old_)) {
            return OverwriteInPlace();
        }
        const int notKept = GivePermissionsAndAttributes(temporary_, targetPath_, old_);
        if (notKept != 0) {
            Fail(notKept);
            return false;
        }
    }
    // On disk before it takes the name: a power cut leaves the old file or the new one.
    if (::fsync(temporary_) != 0) {
        Fail(errno);
        return false;
    }
    if (!NameNewFile()) {
        return false;
    }
    // The rename itself on disk. Some file systems cannot sync a folder (EINVAL); the
    // file is in place all the same.
    if (::fsync(folder_) != 0 && errno != EINVAL) {
        Fail(errno);
        return false;
    }
    return true;
}

// Gives the whole new file the target's name: a new name at once, an existing one by a
// rename from a hidden name, so that the name always holds the old file or the new one.
bool CarefulFile::NameNewFile() {
    const BlockedSignals blocked;
    if (unnamed_) {
        const int error = LinkUnnamed();
        if (error != 0) {
            Fail(error);
            return false;
        }
    }
    const int written = temporary_;
    temporary_ = -1;
    descriptor_ = -1;
    if (::close(written) != 0) {
        Fail(errno);
        return false;
    }
    if (temporaryName_.empty()) {
        return true; // named at once
    }
    if (::renameat(folder_, temporaryName_.c_str(), folder_, targetName_.c_str()) != 0) {
        Fail(errno);
        return false;
    }
    temporaryName_.clear();
    if (armed_) {
        DisarmCleanUp();
        armed_ = false;
    }
    return true;
}

// Names the unnamed new file: the target's own name where it is free, otherwise a hidden
// name beside it (for the rename). 0 or the system's error.
int CarefulFile::LinkUnnamed() {
    const std::string unnamed = DescriptorName(temporary_);
    const auto link = [&](const std::string &name) {
        return ::linkat(AT_FDCWD, unnamed.c_str(), folder_, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
    };
    if (!existed_ && link(targetName_)) {
        unnamed_ = false;
        return 0;
    }
    if (!existed_ && errno != EEXIST) {
        return errno;
    }
    const int error =
        UnderATemporaryName(targetName_, LongestName(folder_), [&](const std::string &name) {
            if (!link(name)) {
                return false;
            }
            temporaryName_ = name;
            unnamed_ = false;
            return true;
        });
    return error;
}

// The new content, whole in the file beside the target, copied over the old content of
// the target itself: the room it needs reserved first, so that a full disk stops it
// before the old content is touched, and the interrupting signals held while it runs.
bool CarefulFile::OverwriteInPlace() {
    if (!SpecialBitsSurviveWriting(old_)) {
        Fail(NotKeptFailure(NotKept::SpecialModeBits, EPERM));
        return false;
    }
    const int target = ::openat(folder_, targetName_.c_str(),
                                O_WRONLY | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (target < 0) {
        Fail(errno);
        return false;
    }
    struct stat content = {};
    int error = ::fstat(temporary_, &content) != 0 ? errno : 0;
    if (error == 0 && content.st_size > 0 &&
        ::fallocate(target, FALLOC_FL_KEEP_SIZE, 0, content.st_size) != 0 && errno != EOPNOTSUPP &&
        errno != ENOSYS) {
        error = errno;
    }
    if (error == 0) {
        const BlockedSignals blocked;
        error = CopyWhole(temporary_, target);
        if (error == 0 && ::ftruncate(target, content.st_size) != 0) {
            error = errno;
        }
        // The setuid and setgid bits the system took away as the owner wrote.
        struct stat written = {};
        if (error == 0 && ::fstat(target, &written) == 0 &&
            (written.st_mode & 07777) != (old_.st_mode & 07777)) {
            error = GiveModeBits(target, old_);
        }
        if (error == 0 && ::fsync(target) != 0) {
            error = errno;
        }
    }
    if (::close(target) != 0 && error == 0) {
        error = errno;
    }
    if (error != 0) {
        Fail(error);
        return false;
    }
    return true;
}

bool DescriptorsFree(int count) {
    std::vector<int> opened;
    opened.reserve(static_cast<std::size_t>(std::max(count, 0)));
    while (std::ssize(opened) < count) {
        const int descriptor = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (descriptor < 0) {
            break;
        }
        opened.push_back(descriptor);
    }
    const bool free = std::ssize(opened) == count;
    for (const int descriptor : opened) {
        ::close(descriptor);
    }
    return free;
}

std::string SystemMessage(int error) {
    if (const char *notKept = NotKeptText(error)) {
        const int reason = NotKeptReason(error);
        return reason != 0 ? std::string(notKept) + " (" + SystemMessage(reason) + ")" : notKept;
    }
    std::array<char, 256> buffer{};
    return ::strerror_r(error, buffer.data(), buffer.size()); // the GNU one: gives the text
}

} // namespace filewrite
