// Writing a file the way careful tools do (cp, a desktop program's save): what was at
// the name is never lost to a half-written file. Every file the program writes (the
// plan's tables and workbooks, the printed plan as PDF) goes through here. Plain C++
// on the system's calls, no Qt.
//
// - A new name, or a regular file, is written under a temporary name beside it: a file
//   made with O_EXCL under a name no one can guess (its own part shortened so that any
//   name the system allows works), written through the descriptor that made it, synced
//   to disk, given the old file's mode (and owner, where the user may), renamed over
//   the name, and the folder synced after. A power cut leaves the old file or the new
//   one. On failure, on a Commit() never reached, and on SIGINT, SIGTERM, SIGHUP or
//   SIGXFSZ the temporary file is removed.
// - A symbolic link is followed: its target gets the new content and the link stays. A
//   link to nothing is not written through (ENOENT), as cp does not.
// - A name that is not a regular file (a device, a FIFO) or that stands for a file the
//   process holds open (/dev/stdout, /dev/fd/N, /proc/self/fd/N) is written in place,
//   never replaced.
// - An existing file the user may not write is not replaced (EACCES).
//
// Failures are the system's error numbers, so that the caller can say why in the
// user's language (std::strerror).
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

    // The first failure (an errno value), 0 while all is well.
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

    // Finishes: syncs, keeps the mode, renames (or copies in place); false on failure.
    bool Commit();

private:
    void StartBeside(const std::string &path, const struct stat *existing);
    void StartInPlace(const std::string &path, bool truncate);
    bool CopyScratchIntoTarget();
    bool FinishBeside();

    int error_ = 0;
    int descriptor_ = -1; // where Write() writes
    bool ownsDescriptor_ = true;
    int folder_ = -1;    // the target's folder, for a new file beside it
    int temporary_ = -1; // the new file beside the target, until renamed
    std::string temporaryName_;
    std::string targetName_; // the name in `folder_` the new file is renamed to
    bool armed_ = false;     // the signals remove the temporary file
    bool inPlace_ = false;
    bool existed_ = false;
    struct stat old_ = {};
    int scratch_ = -1; // a file in the temporary folder, for a target written in place
    bool committed_ = false;
};

// "/proc/self/fd/N": a name that opens exactly the file behind the descriptor, for
// libraries that take a name; no one else can swap another file in under it.
std::string DescriptorName(int descriptor);

// The system's message for an errno value, in the user's language (LC_MESSAGES).
std::string SystemMessage(int error);

} // namespace filewrite
