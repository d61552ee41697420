#include "services/file_failure.h"

namespace quilmar {

using platform::Fault;

int deviceFailureNumber(Fault fault) {
  switch (fault) {
    case Fault::WriteProtected:
      return 70;  // "Permission denied"
    case Fault::NoSuchDevice:
      return 68;  // "Device unavailable"
    case Fault::OutOfPaper:
      return 27;
    case Fault::WriteFault:
      return 25;
    case Fault::NotReady:
      return 71;
    case Fault::MediaError:
      return 72;
    case Fault::DeviceTimeout:
      return 24;
    case Fault::DeviceIo:
      return 57;
    default:
      return 0;
  }
}

int openFailureNumber(Fault fault, FileMode mode) {
  if (const int number = deviceFailureNumber(fault)) return number;
  switch (fault) {
    case Fault::PathNotFound:
      return 76;
    case Fault::SharingViolation:
      return 70;
    case Fault::AccessDenied:
      return 75;
    default:
      // Read: no such file, no free handle, ... ; Write: no free handle, ...
      return mode == FileMode::Read ? 53 : 67;
  }
}

int createFailureNumber(Fault fault) {
  if (const int number = deviceFailureNumber(fault)) return number;
  switch (fault) {
    case Fault::PathNotFound:
      return 76;
    case Fault::AccessDenied:
    case Fault::SharingViolation:
      return 75;
    default:
      // The directory is full, the storage is full, or no reason is known.
      return 67;
  }
}

int transferFailureNumber(Fault fault, bool characterDevice) {
  if (const int number = deviceFailureNumber(fault)) return number;
  if (fault == Fault::SharingViolation) return 70;
  if (characterDevice) return 57;
  return fault == Fault::StorageFull ? 61 : 75;
}

}  // namespace quilmar
