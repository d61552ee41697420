/*
 * Turns a platform fault into the failure number that the running operation reports. The open,
 * create and transfer tables each ask the device table first, so a fault of the device itself
 * gives the same number everywhere. What is left is decided by operation, with a fallback for
 * faults not listed; these three therefore never answer Failure::None and are meant for calls that
 * have already failed.
 */
#include "services/file_failure.h"

namespace quilmar {

using platform::Fault;

Failure deviceFailureNumber(Fault fault) {
  switch (fault) {
    case Fault::WriteProtected:
      return Failure::PermissionDenied;
    case Fault::NoSuchDevice:
      return Failure::DeviceUnavailable;
    case Fault::OutOfPaper:
      return Failure::OutOfPaper;
    case Fault::WriteFault:
      return Failure::DeviceFault;
    case Fault::NotReady:
      return Failure::DiskNotReady;
    case Fault::MediaError:
      return Failure::DiskMediaError;
    case Fault::DeviceTimeout:
      return Failure::DeviceTimeout;
    case Fault::DeviceIo:
      return Failure::DeviceIoError;
    default:
      // Not a success: it tells the other tables to go on with their own cases.
      return Failure::None;
  }
}

Failure openFailureNumber(Fault fault, FileMode mode) {
  if (const Failure device = deviceFailureNumber(fault); device != Failure::None) return device;
  switch (fault) {
    case Fault::PathNotFound:
      return Failure::PathNotFound;
    case Fault::SharingViolation:
      // The same fault gives PathFileAccessError when the file is being created.
      return Failure::PermissionDenied;
    case Fault::AccessDenied:
      return Failure::PathFileAccessError;
    default:
      // Read: no such file, no free handle, ... ; Write: no free handle, ...
      return mode == FileMode::Read ? Failure::FileNotFound : Failure::TooManyFiles;
  }
}

Failure createFailureNumber(Fault fault) {
  if (const Failure device = deviceFailureNumber(fault); device != Failure::None) return device;
  switch (fault) {
    case Fault::PathNotFound:
      return Failure::PathNotFound;
    case Fault::AccessDenied:
    case Fault::SharingViolation:
      return Failure::PathFileAccessError;
    default:
      // The directory is full, the storage is full, or no reason is known.
      return Failure::TooManyFiles;
  }
}

Failure transferFailureNumber(Fault fault, bool characterDevice) {
  if (const Failure device = deviceFailureNumber(fault); device != Failure::None) return device;
  if (fault == Fault::SharingViolation) return Failure::PermissionDenied;
  // Tested before StorageFull, so a character device never reports a full disk.
  if (characterDevice) return Failure::DeviceIoError;
  return fault == Fault::StorageFull ? Failure::DiskFull : Failure::PathFileAccessError;
}

}  // namespace quilmar
