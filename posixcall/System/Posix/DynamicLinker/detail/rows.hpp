// posixcall/System/Posix/DynamicLinker/detail/rows.hpp
//
// Not to be included directly: `dlopen`, `withDL` and `withDL_` of System.Posix.DynamicLinker and
// .ByteString, written once. The including module defines POSIXCALL_PATH (its path type) and
// POSIXCALL_FLAVOUR (posixcall's flavour of it), then includes this file inside its namespace;
// the file undefines both. No include guard.

// Opens the shared object at path with the flags (dlopen). A byte path holding NUL raises the
// "checkForInteriorNuls" record before the call (so does a character path, whose encoded bytes
// hold one). Failure: the user error "dlopen: <linker text>".
[[nodiscard]] inline DL dlopen(const POSIXCALL_PATH& path, const std::vector<RTLDFlags>& flags) {
  return DLHandle{
      platform::Ptr<void>(posixcall::detail::LinkOps<POSIXCALL_FLAVOUR>::open(path, flags))};
}

// Opens the object, runs action(dl) and closes the object on every exit, also when the action
// raises (then a failure to close is dropped and the action's exception goes on); asynchronous
// exceptions are masked outside the action. Returns the action's result.
template <class F>
decltype(auto) withDL(const POSIXCALL_PATH& path, const std::vector<RTLDFlags>& flags, F&& action) {
  return platform::mask([&](platform::Restore restore) -> decltype(auto) {
    DL dl = dlopen(path, flags);
    // Closes on the way out of an exception; the ordinary way closes, and raises, below.
    struct Closer {
      const DL& dl;
      bool armed = true;
      ~Closer() {
        if (!armed) return;
        try {
          dlclose(dl);
        } catch (const std::exception&) {
        }
      }
    } closer{dl};
    if constexpr (std::is_void_v<std::invoke_result_t<F&, const DL&>>) {
      restore([&] { action(static_cast<const DL&>(dl)); });
      closer.armed = false;
      dlclose(dl);
    } else {
      auto r = restore([&] { return action(static_cast<const DL&>(dl)); });
      closer.armed = false;
      dlclose(dl);
      return r;
    }
  });
}
// As `withDL`, the result dropped.
template <class F>
void withDL_(const POSIXCALL_PATH& path, const std::vector<RTLDFlags>& flags, F&& action) {
  withDL(path, flags, [&](const DL& dl) { static_cast<void>(action(dl)); });
}

#undef POSIXCALL_PATH
#undef POSIXCALL_FLAVOUR
