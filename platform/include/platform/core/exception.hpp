// platform/core/exception.hpp
//
// The exception hierarchy. `Exception` is the root of the platform's exceptions (C++ inheritance is
// the hierarchy); `SomeException` holds any thrown object and rethrows that same object;
// `ErrorCall` is a program error with its message and call stack; `IOException` is the I/O error
// record raised by every system-facing operation.
//
//   namespace platform = foundry::platform;
//   constexpr platform::SrcLoc here{"wirecodec", "Data.Binary.Get", "Data/Binary/Get", 345, 5, 345, 10};
//   platform::error(U"boom", platform::CallStack{{U"error", here}});   // throws ErrorCall
//   platform::show(platform::ErrorCall(U"boom"));                     // U"boom"
//   platform::throwErrno(U"openFile", U"/nope");  // IOException: "/nope: openFile: does not exist (...)"
#pragma once

#include <concepts>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <platform/core/base.hpp>
#include <platform/core/show.hpp>

namespace foundry::platform {

// The root of the platform's exceptions. `what()` is the UTF-8 of `displayException()`.
class Exception : public std::exception {
 public:
  Exception();
  ~Exception() override;
  Exception(const Exception&) = default;
  Exception& operator=(const Exception&) = default;

  // Appends the display form at precedence d.
  virtual void showsPrec(int d, String& out) const = 0;
  [[nodiscard]] String show() const;
  // The text meant for people; the display form unless a subclass says otherwise.
  [[nodiscard]] virtual String displayException() const;
  [[nodiscard]] const char* what() const noexcept override;

 private:
  struct WhatCache;
  std::shared_ptr<WhatCache> what_;
};

template <class T>
  requires std::derived_from<T, Exception>
struct Show<T> {
  static void showsPrec(int d, const T& e, String& out) { e.showsPrec(d, out); }
};

// Any thrown object. Rethrowing gives back the same object, whatever its type.
class SomeException {
 public:
  explicit SomeException(std::exception_ptr p) : p_(std::move(p)) {}
  // The exception in flight; call only inside a catch block.
  static SomeException current() { return SomeException(std::current_exception()); }
  template <class E>
  static SomeException of(E e) {
    return SomeException(std::make_exception_ptr(std::move(e)));
  }

  [[noreturn]] void rethrow() const { std::rethrow_exception(p_); }
  [[nodiscard]] const std::exception_ptr& pointer() const noexcept { return p_; }

  // The held object as an E (or a class derived from it), or null.
  template <class E>
  [[nodiscard]] const E* fromException() const {
    try {
      std::rethrow_exception(p_);
    } catch (const E& e) {
      return &e;
    } catch (...) {
      return nullptr;
    }
  }

  // The held object's display form; `what()` for a foreign std::exception.
  [[nodiscard]] String show() const;
  [[nodiscard]] String displayException() const;

 private:
  std::exception_ptr p_;
};

template <>
struct Show<SomeException> {
  static void showsPrec(int, const SomeException& e, String& out) { out += e.show(); }
};

// A fixed source position: the call site of a program error.
struct SrcLoc {
  std::string_view srcLocPackage;
  std::string_view srcLocModule;
  std::string_view srcLocFile;
  int srcLocStartLine;
  int srcLocStartCol;
  int srcLocEndLine;
  int srcLocEndCol;
  friend constexpr bool operator==(const SrcLoc&, const SrcLoc&) = default;
};

// The call stack of a program error: (called function, call site), innermost first.
using CallStack = std::vector<std::pair<String, SrcLoc>>;

// The text of a call stack: "CallStack (from HasCallStack):" and one line per entry
// "  error, called at Data/Binary/Get:345:5 in wirecodec:Data.Binary.Get".
[[nodiscard]] String prettyCallStack(const CallStack& cs);

// A program error: a message and the call stack it was raised with. Its display is the message,
// followed by a line feed and the call stack when there is one.
class ErrorCall : public Exception {
 public:
  explicit ErrorCall(String message, CallStack callStack = {})
      : message_(std::move(message)), callStack_(std::move(callStack)) {}
  [[nodiscard]] const String& message() const noexcept { return message_; }
  [[nodiscard]] const CallStack& callStack() const noexcept { return callStack_; }
  void showsPrec(int d, String& out) const override;

 private:
  String message_;
  CallStack callStack_;
};

// Raises a program error with the message, called from the given site.
[[noreturn]] void error(String message, const CallStack& callStack = {});
[[noreturn]] void error(String message, const SrcLoc& calledAt);

// The kinds of I/O failure, with their display texts.
enum class IOErrorType {
  AlreadyExists,           // "already exists"
  NoSuchThing,             // "does not exist"
  ResourceBusy,            // "resource busy"
  ResourceExhausted,       // "resource exhausted"
  EOF_,                    // "end of file"   (EOF is a C library macro)
  IllegalOperation,        // "illegal operation"
  PermissionDenied,        // "permission denied"
  UserError,               // "user error"
  UnsatisfiedConstraints,  // "unsatisfied constraints"
  SystemError,             // "system error"
  ProtocolError,           // "protocol error"
  OtherError,              // "failed"
  InvalidArgument,         // "invalid argument"
  InappropriateType,       // "inappropriate type"
  HardwareFault,           // "hardware fault"
  UnsupportedOperation,    // "unsupported operation"
  TimeExpired,             // "timeout"
  ResourceVanished,        // "resource vanished"
  Interrupted,             // "interrupted"
};

[[nodiscard]] std::u32string_view ioErrorTypeText(IOErrorType t);
// The kind that a system error number stands for; `OtherError` for numbers it does not know.
[[nodiscard]] IOErrorType errnoToIOErrorType(int errnum);

template <>
struct Show<IOErrorType> {
  static void showsPrec(int, IOErrorType t, String& out) { out += ioErrorTypeText(t); }
};

// The I/O error record: the handle concerned (by its display name), kind, location, description,
// system error number and file name.
class IOException : public Exception {
 public:
  IOException(std::optional<String> handle, IOErrorType type, String location, String description,
              std::optional<int> errnum, std::optional<String> filename)
      : handle_(std::move(handle)),
        type_(type),
        location_(std::move(location)),
        description_(std::move(description)),
        errno_(errnum),
        filename_(std::move(filename)) {}

  [[nodiscard]] const std::optional<String>& ioe_handle() const noexcept { return handle_; }
  [[nodiscard]] IOErrorType ioe_type() const noexcept { return type_; }
  [[nodiscard]] const String& ioe_location() const noexcept { return location_; }
  [[nodiscard]] const String& ioe_description() const noexcept { return description_; }
  [[nodiscard]] std::optional<int> ioe_errno() const noexcept { return errno_; }
  [[nodiscard]] const std::optional<String>& ioe_filename() const noexcept { return filename_; }

  [[nodiscard]] IOException withLocation(String location) const;
  [[nodiscard]] IOException withFilename(std::optional<String> filename) const;
  [[nodiscard]] IOException withHandle(std::optional<String> handle) const;

  // "file: location: kind (description)", leaving out the empty parts; the handle stands in
  // for the file name as "{handle: name}" when there is no file name.
  void showsPrec(int d, String& out) const override;

  friend bool operator==(const IOException& a, const IOException& b) {
    return a.handle_ == b.handle_ && a.type_ == b.type_ && a.location_ == b.location_ &&
           a.description_ == b.description_ && a.errno_ == b.errno_ && a.filename_ == b.filename_;
  }

 private:
  std::optional<String> handle_;
  IOErrorType type_;
  String location_;
  String description_;
  std::optional<int> errno_;
  std::optional<String> filename_;
};

// The record for a system error number: its kind, the C library's text, the location and names.
[[nodiscard]] IOException errnoToIOError(String location, int errnum,
                                         std::optional<String> handle = std::nullopt,
                                         std::optional<String> filename = std::nullopt);
// Raises the record for the current errno (capture it right after the failing call).
[[noreturn]] void throwErrno(String location, std::optional<String> filename = std::nullopt);
[[noreturn]] void throwErrnoWith(int errnum, String location,
                                 std::optional<String> filename = std::nullopt);
// A user error: kind UserError, the given description, no location.
[[nodiscard]] IOException userError(String description);

// The failure of a record field accessor applied to a value built with a constructor that has
// no such field. Its display is "No match in record selector " followed by the field's name.
class RecSelError : public Exception {
 public:
  explicit RecSelError(String field) : field_(std::move(field)) {}
  [[nodiscard]] const String& field() const noexcept { return field_; }
  void showsPrec(int d, String& out) const override;

 private:
  String field_;
};

// Raises the record-selector failure for the named field.
[[noreturn]] void recSelError(String field);

}  // namespace foundry::platform
