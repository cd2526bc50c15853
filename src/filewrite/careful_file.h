// Writing a file the way careful tools do (cp, a desktop program's save): what was at the
// name is never lost to a half-written file. Every file the program writes (the plan's
// tables and workbooks, the printed plan as PDF) goes through here. Plain C++ on the
// system's calls, no Qt.
//
// - A new name, or a regular file, is written into a new file beside it: one with no
//   name at all (O_TMPFILE) where the file system can make one, so that nothing is left
//   by any signal, a kill or a power cut; elsewhere one made with O_EXCL under a hidden
//   name no one can guess (its own part shortened so that any name the system allows
//   works), removed on failure, on a Commit() never reached, and on SIGINT, SIGTERM or
//   SIGHUP. Once whole, the new file gets the old file's owner and group, access control
//   list, extended attributes and mode (setuid, setgid and sticky bits too), is synced
//   to disk, named and renamed over the name, and the folder is synced after. A power
//   cut leaves the old file or the new one. What the old file had that the new one
//   cannot be given is a failure (kept_attributes.h): the old file stays.
// - A regular file with other names (hard links), or whose owner the user cannot give a
//   new file, keeps its identity: the new content is first written whole beside it, the
//   room it needs is reserved, and only then is it copied over the old content, with the
//   interrupting signals held, and synced.
// - A symbolic link is followed: its target gets the new content and the link stays. A
//   link to nothing is not written through (ENOENT), as cp does not.
// - The file open as standard output, by any of its names, is written through standard
//   output itself, so that `>>` appends. A name that is not a regular file (a device, a
//   FIFO) or that stands for another file the process holds open (/dev/fd/N,
//   /proc/self/fd/N) is written in place, never replaced.
// - An existing file the user may not write is not replaced (EACCES).
// - A file-size limit (ulimit -f) fails the write (EFBIG) instead of ending the program.
//
// Failures are the system's error numbers, or the few of kept_attributes.h, so that the
// caller can say why in the user's language (SystemMessage()).
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace filewrite {

class CarefulFile {
public:
    // A descriptor the caller holds open, written in place and left open (standard
    // output).
    struct OpenDescriptor {
        int descriptor;
    };

    // Starts writing the file named `path`: opens what is needed; Error() says whether
    // that went well.
    explicit CarefulFile(const std::string &path);
    explicit CarefulFile(OpenDescriptor target);
    // Without a Commit(), nothing replaces what was at the name: the temporary file goes.
    ~CarefulFile();

    CarefulFile(const CarefulFile &) = delete;
    CarefulFile &operator=(const CarefulFile &) = delete;

    // The first failure (an errno value, or one of kept_attributes.h), 0 while all is
    // well.
    int Error() const { return error_; }
    // Records a failure the caller found (for example a library's), if none came before.
    void Fail(int error);

    // Appends bytes to the content; false on failure (see Error()).
    bool Write(std::string_view bytes);

    // Where the content goes as it is written, from its start, for a writer that writes
    // straight on (such as a PDF writer): the temporary file, or the target itself when
    // written in place.
    int Descriptor() const;

    // A regular file opened for reading and writing, for a library that seeks in its
    // file or opens it by name (through DescriptorName()): the temporary file, or, for a
    // target written in place, a file of its own in the temporary folder (TMPDIR,
    // otherwise /tmp) whose content Commit() copies there. -1 on failure.
    int RegularDescriptor();

    // A folder for a library's own temporary files, as a name: the target's folder, or
    // the temporary folder for a target written in place.
    std::string WorkFolder() const;

    // Finishes: keeps what the old file had, syncs, names and renames (or copies in
    // place); false on failure.
    bool Commit();

private:
    // While any file is being written, a file-size limit fails the write (EFBIG) instead
    // of ending the program with SIGXFSZ: the failure is then reported and cleaned up as
    // any other.
    class SizeLimitAsFailure {
    public:
        SizeLimitAsFailure();
        ~SizeLimitAsFailure();
        SizeLimitAsFailure(const SizeLimitAsFailure &) = delete;
        SizeLimitAsFailure &operator=(const SizeLimitAsFailure &) = delete;
    };

    void StartBeside(const std::string &path, const struct stat *existing);
    bool StartUnnamed(mode_t mode);
    void StartNamed(mode_t mode, std::size_t longestName);
    void StartInPlace(const std::string &path, bool truncate);
    bool CopyScratchIntoTarget();
    bool FinishBeside();
    bool NameNewFile();
    int LinkUnnamed();
    bool OverwriteInPlace();

    SizeLimitAsFailure sizeLimit_;
    int error_ = 0;
    int descriptor_ = -1; // where Write() writes
    bool ownsDescriptor_ = true;
    int folder_ = -1;           // the target's folder, for a new file beside it
    int temporary_ = -1;        // the new file beside the target, until renamed
    bool unnamed_ = false;      // the new file has no name until it is whole (O_TMPFILE)
    std::string temporaryName_; // its hidden name beside the target, while it has one
    std::string targetName_;    // the name in `folder_` the new file is renamed to
    std::string targetPath_;    // the old file, links followed, for what it had
    bool armed_ = false;        // the signals remove the temporary file
    bool inPlace_ = false;
    bool existed_ = false;
    struct stat old_ = {};
    int scratch_ = -1; // a file in the temporary folder, for a target written in place
    bool committed_ = false;
};

// "/proc/self/fd/N": a name that opens exactly the file behind the descriptor, for
// libraries that take a name; no one else can swap another file in under it.
std::string DescriptorName(int descriptor);

// Whether `count` more file descriptors can be opened now. A library that opens files
// without checking each one, or stops the program when one fails (Qt and its libraries
// as they start, the workbook library's parts), is not started without them.
bool DescriptorsFree(int count);

// The message for a failure: the system's for an errno value, in the user's language
// (LC_MESSAGES); for what an old file had that its new content could not be given, the
// program's own, followed by the system's reason.
std::string SystemMessage(int error);

} // namespace filewrite
