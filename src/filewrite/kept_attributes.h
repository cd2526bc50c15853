// What `cp -p` keeps of a file besides its content, given to the new file that takes
// its place: owner and group, access control list, extended attributes and every mode
// bit (setuid, setgid and sticky too).
#pragma once

#include <sys/stat.h>

#include <string>

namespace filewrite {

// What an old file had that its new content could not be given.
enum class NotKept { AccessList = 1, ExtendedAttributes, SpecialModeBits };

// A failure of that kind, with the system's reason (an errno value, or 0), as one
// number beyond every errno value, so that it travels where errno values do.
int NotKeptFailure(NotKept what, int reason);

// For a number NotKeptFailure() made: what was not kept, in the user's words, and the
// system's reason (0 for none). Null for any other number.
const char *NotKeptText(int failure);
int NotKeptReason(int failure);

// Gives `descriptor` the owner and group of `old`, where they differ and the user may
// (root may; a user may give a group of their own); false where they cannot be given.
bool GiveOwner(int descriptor, const struct stat &old);

// Gives `descriptor` the access control list and extended attributes of the file at
// `oldPath`, then every mode bit of `old`. 0, a NotKeptFailure(), or an errno value.
int GivePermissionsAndAttributes(int descriptor, const std::string &oldPath,
                                 const struct stat &old);

// Whether `old`, written in place by this user, can keep its setuid and setgid bits: the
// system may take them away from a file written by anyone but root, and only its owner
// may set them again (setgid only with a group of the owner's own).
bool SpecialBitsSurviveWriting(const struct stat &old);

// Gives `descriptor` every mode bit of `old` (again, after writing in place). 0, a
// NotKeptFailure(), or an errno value.
int GiveModeBits(int descriptor, const struct stat &old);

} // namespace filewrite
