/*
 * Sorts errno values into the Fault classes that the file services act on. faultFromErrno is a
 * pure lookup; faultForPath first settles the one case that errno leaves open, ENOENT, by asking
 * stat about the parent directory, and leaves the rest to the lookup. The error comes in as a
 * value, so the stat, which may overwrite errno, cannot change the fault being sorted.
 */
#include "platform/errno_fault.h"

#include <sys/stat.h>

#include <cerrno>

namespace quilmar::platform {

Fault faultFromErrno(int error) {
  switch (error) {
    case 0:
      return Fault::None;
    case ENOENT:
      return Fault::NotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return Fault::PathNotFound;
    // A running program's image or a device held by another program.
    case ETXTBSY:
    case EBUSY:
      return Fault::SharingViolation;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EEXIST:
    case EBADF:
      return Fault::AccessDenied;
    case EMLINK:
      return Fault::DirectoryFull;
    case EMFILE:
    case ENFILE:
      return Fault::NoHandles;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return Fault::StorageFull;
    case EROFS:
      return Fault::WriteProtected;
    case ENXIO:
    case ENODEV:
      return Fault::NoSuchDevice;
    case ENOMEDIUM:
      return Fault::NotReady;
    case EMEDIUMTYPE:
      return Fault::MediaError;
    case ETIMEDOUT:
    case EAGAIN:  // a device with nothing to give, opened without waiting
      return Fault::DeviceTimeout;
    case EIO:
    case EPIPE:
    case ESTALE:
      return Fault::DeviceIo;
    default:
      return Fault::Other;
  }
}

Fault faultForPath(int error, const std::string& path) {
  if (error == ENOENT) {
    // The parent is cut from the text alone: "a/b" asks about "a", "b" about "." and "/b" about
    // "/".
    const std::size_t slash = path.rfind('/');
    const std::string directory =
        slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) {
      return Fault::PathNotFound;
    }
  }
  return faultFromErrno(error);
}

}  // namespace quilmar::platform
