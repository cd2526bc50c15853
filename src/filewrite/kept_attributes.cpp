#include "filewrite/kept_attributes.h"

#include <acl/libacl.h>
#include <sys/acl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

namespace filewrite {

namespace {

// Above every errno value (the kernel's are below 4096), what was not kept times this.
constexpr int kNotKeptUnit = 4096;

constexpr std::array<const char *, 3> kNotKeptTexts = {
    "non si possono mantenere le ACL del file",
    "non si possono mantenere gli attributi estesi del file",
    "non si possono mantenere i bit setuid e setgid del file",
};

struct AclFree {
    void operator()(void *acl) const { acl_free(acl); }
};
using Acl = std::unique_ptr<std::remove_pointer_t<acl_t>, AclFree>;

// The access control list: given whole where the old file has entries beyond its mode,
// or where the new file took some from its folder's default list that the old one did
// not have (they would widen who may read it).
int GiveAccessList(int descriptor, const std::string &oldPath) {
    const Acl old(acl_get_file(oldPath.c_str(), ACL_TYPE_ACCESS));
    if (!old) {
        // No list where the file system has none.
        return errno == ENOTSUP || errno == ENOSYS ? 0 : NotKeptFailure(NotKept::AccessList, errno);
    }
    if (acl_equiv_mode(old.get(), nullptr) == 0 && acl_extended_fd(descriptor) != 1) {
        return 0;
    }
    return acl_set_fd(descriptor, old.get()) == 0 ? 0 : NotKeptFailure(NotKept::AccessList, errno);
}

// The names or value of an extended attribute: the size asked first, again if it grew.
template <typename Call> int ReadGrowing(std::string &bytes, Call call) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0) {
            return errno;
        }
        bytes.resize(static_cast<std::size_t>(size));
        const ssize_t got = call(bytes.data(), bytes.size());
        if (got >= 0) {
            bytes.resize(static_cast<std::size_t>(got));
            return 0;
        }
        if (errno != ERANGE) {
            return errno;
        }
    }
    return ERANGE;
}

// Every extended attribute the user can see, but the access lists, given above.
int GiveExtendedAttributes(int descriptor, const std::string &oldPath) {
    const char *path = oldPath.c_str();
    std::string names;
    int error = ReadGrowing(
        names, [&](char *to, std::size_t size) { return ::llistxattr(path, to, size); });
    if (error != 0) {
        return error == ENOTSUP ? 0 : NotKeptFailure(NotKept::ExtendedAttributes, error);
    }
    std::string value;
    std::string present;
    // The names, each ended by a null character.
    for (std::size_t at = 0; at < names.size();) {
        const char *name = names.c_str() + at;
        const std::string_view shown(name);
        at += shown.size() + 1;
        if (shown == "system.posix_acl_access" || shown == "system.posix_acl_default") {
            continue;
        }
        error = ReadGrowing(
            value, [&](char *to, std::size_t size) { return ::lgetxattr(path, name, to, size); });
        if (error != 0) {
            return NotKeptFailure(NotKept::ExtendedAttributes, error);
        }
        // One the system gave the new file already (a security label) is left as it is.
        const auto readPresent = [&](char *to, std::size_t size) {
            return ::fgetxattr(descriptor, name, to, size);
        };
        if (ReadGrowing(present, readPresent) == 0 && present == value) {
            continue;
        }
        if (::fsetxattr(descriptor, name, value.data(), value.size(), 0) != 0) {
            return NotKeptFailure(NotKept::ExtendedAttributes, errno);
        }
    }
    return 0;
}

// Whether the user is in `group`: their own or one of their others.
bool InGroup(gid_t group) {
    if (::getegid() == group) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    std::vector<gid_t> groups(count > 0 ? static_cast<std::size_t>(count) : 0);
    return count > 0 && ::getgroups(count, groups.data()) == count &&
           std::find(groups.begin(), groups.end(), group) != groups.end();
}

} // namespace

int NotKeptFailure(NotKept what, int reason) {
    return static_cast<int>(what) * kNotKeptUnit +
           (reason > 0 && reason < kNotKeptUnit ? reason : 0);
}

const char *NotKeptText(int failure) {
    const int what = failure / kNotKeptUnit;
    return what >= 1 && what <= static_cast<int>(kNotKeptTexts.size())
               ? kNotKeptTexts[static_cast<std::size_t>(what - 1)]
               : nullptr;
}

int NotKeptReason(int failure) {
    return NotKeptText(failure) != nullptr ? failure % kNotKeptUnit : 0;
}

bool GiveOwner(int descriptor, const struct stat &old) {
    struct stat made = {};
    if (::fstat(descriptor, &made) != 0) {
        return false;
    }
    // A folder with the setgid bit gives new files its group: compared, not assumed.
    if (made.st_uid == old.st_uid && made.st_gid == old.st_gid) {
        return true;
    }
    return ::fchown(descriptor, made.st_uid == old.st_uid ? static_cast<uid_t>(-1) : old.st_uid,
                    made.st_gid == old.st_gid ? static_cast<gid_t>(-1) : old.st_gid) == 0;
}

int GivePermissionsAndAttributes(int descriptor, const std::string &oldPath,
                                 const struct stat &old) {
    int error = GiveAccessList(descriptor, oldPath);
    if (error == 0) {
        error = GiveExtendedAttributes(descriptor, oldPath);
    }
    if (error != 0) {
        return error;
    }
    // The mode last: a new owner (above) takes the setuid and setgid bits away.
    return GiveModeBits(descriptor, old);
}

bool SpecialBitsSurviveWriting(const struct stat &old) {
    const uid_t user = ::geteuid();
    if ((old.st_mode & (S_ISUID | S_ISGID)) == 0 || user == 0) {
        return true;
    }
    return user == old.st_uid && ((old.st_mode & S_ISGID) == 0 || InGroup(old.st_gid));
}

int GiveModeBits(int descriptor, const struct stat &old) {
    // The system may refuse the setgid bit silently (a group the user is not in).
    constexpr mode_t kEveryModeBit = 07777;
    if (::fchmod(descriptor, old.st_mode & kEveryModeBit) != 0) {
        return errno;
    }
    struct stat made = {};
    if (::fstat(descriptor, &made) != 0) {
        return errno;
    }
    return (made.st_mode & kEveryModeBit) == (old.st_mode & kEveryModeBit)
               ? 0
               : NotKeptFailure(NotKept::SpecialModeBits, 0);
}

} // namespace filewrite
