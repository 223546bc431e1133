/*
 * Renders exceptions as text and turns errno numbers into IOException values. The text starts from
 * showsPrec: show() runs it at precedence 0, displayException() here is just show(), and what()
 * converts that to UTF-8 and keeps the result. SomeException rethrows the exception it holds to
 * find out which of these to ask. For system errors, throwErrno and throwErrnoWith both go through
 * errnoToIOError, which takes the kind from errnoToIOErrorType and the wording from strerror_r;
 * IOException::showsPrec later joins these with the file name or handle and the location.
 */
#include <platform/core/exception.hpp>

#include <cerrno>
#include <cstring>
#include <mutex>

namespace foundry::platform {

// what() hands out a pointer into text, so the string has to outlive the call. A std::once_flag
// can be neither copied nor moved; holding it through a shared_ptr leaves the exception itself
// copyable, which the with... methods below rely on.
struct Exception::WhatCache {
  std::once_flag once;
  std::string text;
};

Exception::Exception() : what_(std::make_shared<WhatCache>()) {}
Exception::~Exception() = default;

String Exception::show() const {
  String out;
  showsPrec(0, out);
  return out;
}

String Exception::displayException() const { return show(); }

const char* Exception::what() const noexcept {
  try {
    // Concurrent callers wait here until one of them has built the text. If building it throws,
    // the flag stays unset: this call returns the fixed text below, and the next one tries again.
    std::call_once(what_->once, [this] { what_->text = utf8(displayException()); });
    return what_->text.c_str();
  } catch (...) {
    return "platform::Exception";
  }
}

// Rethrowing is how the type behind the exception_ptr is recovered. p_ must not be null, as
// std::rethrow_exception requires. Handlers are tried in order, so an Exception gives its own
// String before the what() handler is considered.
String SomeException::show() const {
  try {
    std::rethrow_exception(p_);
  } catch (const Exception& e) {
    return e.show();
  } catch (const std::exception& e) {
    return fromUtf8(e.what());
  } catch (...) {
    return U"<unknown exception>";
  }
}

// Differs from show() only in the Exception handler; for other exceptions the two give the same
// text.
String SomeException::displayException() const {
  try {
    std::rethrow_exception(p_);
  } catch (const Exception& e) {
    return e.displayException();
  } catch (const std::exception& e) {
    return fromUtf8(e.what());
  } catch (...) {
    return U"<unknown exception>";
  }
}

// Each entry becomes an indented line of the form "fn, called at file:line:col in package:module".
// The newline comes before each entry, so the text has no trailing one, and an empty stack gives
// the heading alone.
String prettyCallStack(const CallStack& cs) {
  String out = U"CallStack (from HasCallStack):";
  for (const auto& [fn, loc] : cs) {
    out += U"\n  ";
    out += fn;
    out += U", called at ";
    showString(loc.srcLocFile, out);
    out += U':';
    showDecimal(loc.srcLocStartLine, out);
    out += U':';
    showDecimal(loc.srcLocStartCol, out);
    out += U" in ";
    showString(loc.srcLocPackage, out);
    out += U':';
    showString(loc.srcLocModule, out);
  }
  return out;
}

void ErrorCall::showsPrec(int, String& out) const {
  out += message_;
  // With no call stack the message stands alone, without the heading prettyCallStack would still
  // write.
  if (!callStack_.empty()) {
    out += U'\n';
    out += prettyCallStack(callStack_);
  }
}

void error(String message, const CallStack& callStack) {
  throw ErrorCall(std::move(message), callStack);
}

void error(String message, const SrcLoc& calledAt) {
  // The stack has a single entry, for the call to error itself at calledAt.
  throw ErrorCall(std::move(message), CallStack{{U"error", calledAt}});
}

std::u32string_view ioErrorTypeText(IOErrorType t) {
  switch (t) {
    case IOErrorType::AlreadyExists:
      return U"already exists";
    case IOErrorType::NoSuchThing:
      return U"does not exist";
    case IOErrorType::ResourceBusy:
      return U"resource busy";
    case IOErrorType::ResourceExhausted:
      return U"resource exhausted";
    case IOErrorType::EOF_:
      return U"end of file";
    case IOErrorType::IllegalOperation:
      return U"illegal operation";
    case IOErrorType::PermissionDenied:
      return U"permission denied";
    case IOErrorType::UserError:
      return U"user error";
    case IOErrorType::UnsatisfiedConstraints:
      return U"unsatisfied constraints";
    case IOErrorType::SystemError:
      return U"system error";
    case IOErrorType::ProtocolError:
      return U"protocol error";
    // Shares its wording with the fallback after the switch.
    case IOErrorType::OtherError:
      return U"failed";
    case IOErrorType::InvalidArgument:
      return U"invalid argument";
    case IOErrorType::InappropriateType:
      return U"inappropriate type";
    case IOErrorType::HardwareFault:
      return U"hardware fault";
    case IOErrorType::UnsupportedOperation:
      return U"unsupported operation";
    case IOErrorType::TimeExpired:
      return U"timeout";
    case IOErrorType::ResourceVanished:
      return U"resource vanished";
    case IOErrorType::Interrupted:
      return U"interrupted";
  }
  // An enum can hold a value that has no enumerator; such a value reads as "failed" instead of
  // running off the end of the function.
  return U"failed";
}

// Many numbers share one kind, so the number cannot be recovered from the result; errnoToIOError
// passes it on beside the kind.
IOErrorType errnoToIOErrorType(int e) {
  using T = IOErrorType;
  switch (e) {
    case E2BIG:
      return T::ResourceExhausted;
    case EACCES:
      return T::PermissionDenied;
    case EADDRINUSE:
      return T::ResourceBusy;
    case EADDRNOTAVAIL:
      return T::UnsupportedOperation;
    case EAFNOSUPPORT:
      return T::UnsupportedOperation;
    // EWOULDBLOCK has the same value on Linux, so a case of its own would be a duplicate label and
    // not compile.
    case EAGAIN:
      return T::ResourceExhausted;
    case EALREADY:
      return T::AlreadyExists;
    case EBADF:
      return T::InvalidArgument;
    case EBADMSG:
      return T::InappropriateType;
    case EBUSY:
      return T::ResourceBusy;
    case ECHILD:
      return T::NoSuchThing;
    case ECOMM:
      return T::ResourceVanished;
    case ECONNABORTED:
      return T::OtherError;
    case ECONNREFUSED:
      return T::NoSuchThing;
    case ECONNRESET:
      return T::ResourceVanished;
    case EDEADLK:
      return T::ResourceBusy;
    case EDESTADDRREQ:
      return T::InvalidArgument;
    case EDOM:
      return T::InvalidArgument;
    // Quota and file-size limits (EFBIG below) count as refusals, whereas a full device, ENOSPC,
    // is ResourceExhausted.
    case EDQUOT:
      return T::PermissionDenied;
    case EEXIST:
      return T::AlreadyExists;
    case EFAULT:
      return T::OtherError;
    case EFBIG:
      return T::PermissionDenied;
    case EHOSTDOWN:
      return T::NoSuchThing;
    case EHOSTUNREACH:
      return T::NoSuchThing;
    case EIDRM:
      return T::ResourceVanished;
    case EILSEQ:
      return T::InvalidArgument;
    case EINPROGRESS:
      return T::AlreadyExists;
    case EINTR:
      return T::Interrupted;
    case EINVAL:
      return T::InvalidArgument;
    case EIO:
      return T::HardwareFault;
    case EISCONN:
      return T::AlreadyExists;
    case EISDIR:
      return T::InappropriateType;
    case ELOOP:
      return T::InvalidArgument;
    case EMFILE:
      return T::ResourceExhausted;
    case EMLINK:
      return T::ResourceExhausted;
    case EMSGSIZE:
      return T::ResourceExhausted;
    case EMULTIHOP:
      return T::UnsupportedOperation;
    case ENAMETOOLONG:
      return T::InvalidArgument;
    case ENETDOWN:
      return T::ResourceVanished;
    case ENETRESET:
      return T::ResourceVanished;
    case ENETUNREACH:
      return T::NoSuchThing;
    case ENFILE:
      return T::ResourceExhausted;
    case ENOBUFS:
      return T::ResourceExhausted;
    case ENODATA:
      return T::NoSuchThing;
    case ENODEV:
      return T::UnsupportedOperation;
    case ENOENT:
      return T::NoSuchThing;
    case ENOEXEC:
      return T::InvalidArgument;
    case ENOLCK:
      return T::ResourceExhausted;
    case ENOLINK:
      return T::ResourceVanished;
    case ENOMEM:
      return T::ResourceExhausted;
    case ENOMSG:
      return T::NoSuchThing;
    case ENONET:
      return T::NoSuchThing;
    case ENOPROTOOPT:
      return T::UnsupportedOperation;
    case ENOSPC:
      return T::ResourceExhausted;
    case ENOSR:
      return T::ResourceExhausted;
    case ENOSTR:
      return T::InvalidArgument;
    case ENOSYS:
      return T::UnsupportedOperation;
    case ENOTBLK:
      return T::InvalidArgument;
    case ENOTCONN:
      return T::InvalidArgument;
    case ENOTDIR:
      return T::InappropriateType;
    case ENOTEMPTY:
      return T::UnsatisfiedConstraints;
    case ENOTSOCK:
      return T::InvalidArgument;
    case ENOTTY:
      return T::IllegalOperation;
    case ENXIO:
      return T::NoSuchThing;
    // ENOTSUP has the same value on Linux and so lands here too.
    case EOPNOTSUPP:
      return T::UnsupportedOperation;
    case EPERM:
      return T::PermissionDenied;
    case EPFNOSUPPORT:
      return T::UnsupportedOperation;
    case EPIPE:
      return T::ResourceVanished;
    case EPROTO:
      return T::ProtocolError;
    case EPROTONOSUPPORT:
      return T::ProtocolError;
    case EPROTOTYPE:
      return T::ProtocolError;
    case ERANGE:
      return T::UnsupportedOperation;
    case EREMCHG:
      return T::ResourceVanished;
    case EREMOTE:
      return T::IllegalOperation;
    case EROFS:
      return T::PermissionDenied;
    case ESHUTDOWN:
      return T::IllegalOperation;
    case ESOCKTNOSUPPORT:
      return T::UnsupportedOperation;
    case ESPIPE:
      return T::UnsupportedOperation;
    case ESRCH:
      return T::NoSuchThing;
    case ESRMNT:
      return T::UnsatisfiedConstraints;
    case ESTALE:
      return T::ResourceVanished;
    case ETIME:
      return T::TimeExpired;
    case ETIMEDOUT:
      return T::TimeExpired;
    case ETOOMANYREFS:
      return T::ResourceExhausted;
    case ETXTBSY:
      return T::ResourceBusy;
    case EUSERS:
      return T::ResourceExhausted;
    case EXDEV:
      return T::UnsupportedOperation;
    // Numbers without a case of their own, 0 among them, end up here.
    default:
      return T::OtherError;
  }
}

// Changes a copy and returns it; the exception it is called on keeps its old location.
IOException IOException::withLocation(String location) const {
  IOException e = *this;
  e.location_ = std::move(location);
  return e;
}

// Passing nullopt removes the name, which lets showsPrec fall back to the handle.
IOException IOException::withFilename(std::optional<String> filename) const {
  IOException e = *this;
  e.filename_ = std::move(filename);
  return e;
}

IOException IOException::withHandle(std::optional<String> handle) const {
  IOException e = *this;
  e.handle_ = std::move(handle);
  return e;
}

// A file name hides the handle, and empty parts are left out with their punctuation. File name
// "a.txt", location "open", kind NoSuchThing and description "gone" give "a.txt: open: does not
// exist (gone)".
void IOException::showsPrec(int, String& out) const {
  if (filename_) {
    out += *filename_;
    out += U": ";
  } else if (handle_) {
    out += U"{handle: ";
    out += *handle_;
    out += U"}: ";
  }
  if (!location_.empty()) {
    out += location_;
    out += U": ";
  }
  out += ioErrorTypeText(type_);
  if (!description_.empty()) {
    out += U" (";
    out += description_;
    out += U')';
  }
}

IOException errnoToIOError(String location, int errnum, std::optional<String> handle,
                           std::optional<String> filename) {
  char buf[256];
  // GNU strerror_r returns the text, which may or may not be in buf.
  const char* text = ::strerror_r(errnum, buf, sizeof buf);
  // The text must become a String before the return, since it may point into buf, which ends with
  // this call.
  return IOException(std::move(handle), errnoToIOErrorType(errnum), std::move(location),
                     fromUtf8(text), errnum, std::move(filename));
}

void throwErrno(String location, std::optional<String> filename) {
  // Read before anything else, because building the exception makes calls that may change errno.
  int e = errno;
  throw errnoToIOError(std::move(location), e, std::nullopt, std::move(filename));
}

// For callers that already hold the error number; errno is not consulted.
void throwErrnoWith(int errnum, String location, std::optional<String> filename) {
  throw errnoToIOError(std::move(location), errnum, std::nullopt, std::move(filename));
}

// With no location, file name or handle, this shows as "user error (description)", or plain "user
// error" when the description is empty.
IOException userError(String description) {
  return IOException(std::nullopt, IOErrorType::UserError, U"", std::move(description),
                     std::nullopt, std::nullopt);
}

void RecSelError::showsPrec(int, String& out) const {
  out += U"No match in record selector ";
  out += field_;
}

void recSelError(String field) { throw RecSelError(std::move(field)); }

}  // namespace foundry::platform
